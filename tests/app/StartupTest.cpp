/*
 * Drives the start-up routines InitApp and Main against the test database and a Config.ini in the
 * fixture's app folder. A good start loads texts, settings and a connection, while each fatal
 * condition ends start-up with exactly one critical message, which the fixture's dialogs collect.
 * SetUp closes the session's connection, clears programEnded and frees the instance lock so each
 * test starts afresh, and looping tests repeat that reset for every case. init() also checks on
 * every call that InitApp's return value agrees with the programEnded flag.
 */
#include "TestSupport.h"

#include "Startup.h"
#include "frmSplash.h"
#include "session/SchemaVersion.h"
#include "session/Session.h"

#include <QApplication>
#include <QFile>
#include <QLockFile>
#include <QProgressBar>
#include <QTimer>

namespace {

class StartupTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // InitApp must open the connection itself, so any connection the base fixture opened is
        // closed first.
        session.closeConnection();
        session.flags.programEnded = false;
        // A lock still held from an earlier InitApp call would make init refuse to start, as a
        // second instance does.
        shell::releaseInstanceLock();
    }

    // Replaces the whole Config.ini with the given text; nothing from the fixture's file remains.
    void rewriteConfig(const QString& text) {
        QFile file(appFolder.filePath(QStringLiteral("Config.ini")));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text.toUtf8());
    }

    // Runs the initialisation and returns whether it let start-up go on.
    bool init() {
        const bool goesOn = shell::InitApp(session);
        // A true return must come with programEnded still false, and a false return with it set.
        EXPECT_EQ(goesOn, !session.flags.programEnded);
        return goesOn;
    }
};

TEST_F(StartupTest, StartsWithTextsTimeLimitAndConnection) {
    ASSERT_TRUE(init());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    ASSERT_TRUE(session.isConnected());
    // Texts 292 and 9116 must be loaded by now; the server name must come from the environment and
    // the last user from Config.ini.
    EXPECT_TRUE(session.messageTextIfAny(292).has_value());
    EXPECT_TRUE(session.messageTextIfAny(9116).has_value());
    EXPECT_EQ(session.chgErrDays(), 3);
    EXPECT_EQ(session.workstation.serverName, qEnvironmentVariable("KORVANE_TEST_SERVER"));
    EXPECT_EQ(session.workstation.lastUser, QStringLiteral("admin"));
    EXPECT_TRUE(session.flags.belowSafety);
    EXPECT_FALSE(session.workstation.machineName.isEmpty());
}

TEST_F(StartupTest, FatalStartupErrorsShowOneMessageAndEnd) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString text;
        QString title;
    };
    // A missing Config.ini is reported under the client title, while a file with no usable
    // serverName is reported under the shorter title.
    const QString client = QStringLiteral("KorvaneV5.0 Client");
    const QString broken = QStringLiteral("配置文件不存在或被损坏.");
    // An empty expected text means only the title and icon are compared; the refused-connection
    // case's text is checked separately in ConnectionFailureMessageNamesTheChecksButNoSecret.
    const QList<Case> cases{
        {"no Config.ini", [&] { QFile::remove(appFolder.filePath(QStringLiteral("Config.ini"))); },
         broken, client},
        {"no serverName",
         [&] {
             rewriteConfig(
                 QStringLiteral("[ServerInfo]\ndsn=zuvado\n[LoginInfo]\nlastUser=admin\n"));
         },
         broken, QStringLiteral("KorvaneV5.0")},
        {"blank serverName",
         [&] { rewriteConfig(QStringLiteral("[ServerInfo]\nserverName=   \n")); }, broken,
         QStringLiteral("KorvaneV5.0")},
        {"unreachable server",
         [&] {
             // The data source's port is closed on this address: the connection is refused.
             rewriteConfig(
                 QStringLiteral("[ServerInfo]\nserverName=127.0.0.2\ndsn=zuvado\nuid=%1\npwd=%2\n")
                     .arg(qEnvironmentVariable("KORVANE_TEST_UID"),
                          qEnvironmentVariable("KORVANE_TEST_PWD")));
         },
         QString(), client},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a freshly written Config.ini with cleared messages, flag and lock,
        // so it does not inherit what an earlier case broke.
        testsupport::writeConfig(appFolder.path());
        dialogs.clear();
        session.flags.programEnded = false;
        shell::releaseInstanceLock();
        c.arrange();
        EXPECT_FALSE(init());
        // ASSERT ends the test at the first wrong count, so messages[0] is never read from an
        // empty list.
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].title, c.title);
        EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(dialogs.messages[0].text, c.text);
        }
    }
}

// Workstations and the database are updated one by one: a program that does not fit the database
// says what to do, in the clerk's language, and goes no further.
TEST_F(StartupTest, AProgramAndADatabaseOfOtherVersionsStopWithOneMessage) {
    // The cases move the database's recorded version past the newest version the program knows and
    // below the oldest it accepts.
    const int newest = core::newestSchemaVersion();
    struct Case {
        const char* name;
        QString arrange;
        core::SchemaCheck expected;
        short language;
    };
    // The cases act in order on one database. The second case's delete also removes the newest+1
    // row the first inserted, leaving kOldestSchemaVersion-1 as the highest, and the third drops
    // the table, which is reported as version 0. Reordering them changes what each one sees.
    const QList<Case> cases{
        {"a newer database",
         QStringLiteral("INSERT INTO tb_schema_version VALUES (%1, 'later', REPEAT('0', 64), "
                        "NOW(), 'x')")
             .arg(newest + 1),
         {core::SchemaFit::DatabaseNewer, newest + 1},
         1},
        {"an older database",
         QStringLiteral("DELETE FROM tb_schema_version WHERE version >= %1")
             .arg(core::kOldestSchemaVersion),
         {core::SchemaFit::DatabaseOlder, core::kOldestSchemaVersion - 1},
         2},
        {"a database from before versions",
         QStringLiteral("DROP TABLE tb_schema_version"),
         {core::SchemaFit::DatabaseOlder, 0},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        session.flags.programEnded = false;
        shell::releaseInstanceLock();
        // Each case uses a different language index, so the expected message is built in that
        // language.
        session.setLangIndex(c.language);
        testsupport::adminSql(c.arrange);
        EXPECT_FALSE(init());
        EXPECT_EQ(dialogs.texts(), QStringList{core::schemaMismatchText(c.expected, c.language)});
    }
    // These checks confirm that the three texts really are in different languages: index 1 in
    // English, and 2 and 3 in the two Chinese scripts.
    EXPECT_TRUE(core::schemaMismatchText(cases[0].expected, 1).contains(QStringLiteral("update")));
    EXPECT_TRUE(core::schemaMismatchText(cases[1].expected, 2).contains(QStringLiteral("服务器")));
    EXPECT_TRUE(core::schemaMismatchText(cases[2].expected, 3).contains(QStringLiteral("伺服器")));
}

TEST_F(StartupTest, ConnectionFailureMessageNamesTheChecksButNoSecret) {
    // The wrong password holds a quote and a recognisable word, so a leak into the text or the
    // details would show.
    rewriteConfig(QStringLiteral(
                      "[ServerInfo]\nserverName=127.0.0.1\ndsn=zuvado\nuid=%1\npwd=WrongSecret'x\n")
                      .arg(qEnvironmentVariable("KORVANE_TEST_UID")));
    EXPECT_FALSE(init());
    ASSERT_EQ(dialogs.messages.size(), 1);
    const QString text = dialogs.messages[0].text;
    // The clerk's text has a fixed shape: an opening line, numbered checks, and a closing line
    // that points to where more information is found.
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("数据库连接失败,请检查:\r\n\r\n1)ODBC配置是否正确.\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("3)服务器是否启动.\r\n如果不能解决,请访问 ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" 获取更多信息.")));
    EXPECT_FALSE(text.contains(QStringLiteral("WrongSecret")));
    // The driver's own line is there for a technician, behind the details button.
    const QString details = dialogs.messages[0].details;
    EXPECT_FALSE(details.isEmpty());
    EXPECT_FALSE(details.contains(QStringLiteral("WrongSecret")));
}

TEST_F(StartupTest, SecondInstanceIsRefused) {
    // Holding the lock at instanceLockPath with tryLock(0), which does not wait, stands in for an
    // instance that is already running.
    QLockFile running(shell::instanceLockPath());
    ASSERT_TRUE(running.tryLock(0));
    EXPECT_FALSE(init());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("本软件只能启动一个实例。")});
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("KorvaneV5.0 Client"));
    running.unlock();
    dialogs.clear();
    session.flags.programEnded = false;
    // Once the lock is released, the same session starts normally.
    EXPECT_TRUE(init());
}

TEST_F(StartupTest, UnreadableTextTableEndsStartupWithAClearMessage) {
    // With tb_role gone, start-up cannot read what it needs and must stop.
    testsupport::adminSql(QStringLiteral("drop table tb_role"));
    EXPECT_FALSE(init());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("KorvaneV5.0 Client"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("程序不能启动")));
    // The driver's words wait behind the details button, under the sentence the clerk reads.
    EXPECT_FALSE(dialogs.messages[0].text.contains(QStringLiteral("tb_role")));
    EXPECT_TRUE(dialogs.messages[0].details.contains(QStringLiteral("tb_role")));
}

TEST_F(StartupTest, MainRunsTheSplashAndShowsTheLoginWindow) {
    // Ends the event loop once the login window is up (the splash lets timers run meanwhile).
    QTimer poll;
    // Polls every 5 ms. Exit code 7 tells the test that its own poll ended Main's event loop, not
    // anything else.
    QObject::connect(&poll, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("frmLogin") && w->isVisible())
                QCoreApplication::exit(7);
        }
    });
    poll.start(5);
    EXPECT_EQ(shell::Main(), 7);
    QWidget* login = nullptr;
    // After Main returns, the login window must be visible and no splash may still be visible.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QStringLiteral("frmLogin") && w->isVisible())
            login = w;
        EXPECT_FALSE(w->objectName() == QStringLiteral("frmSplash") && w->isVisible());
    }
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->windowTitle(), QStringLiteral("KorvaneV5.0 Client"));
    delete login;
}

} // namespace
