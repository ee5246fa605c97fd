/*
 * Drives the login window against the test database. SetUp inserts users with different roles,
 * statuses and accounts, remembers "admin" as the last user, and shows the window. The tests then
 * type into the boxes and press OK or Enter. They check the messages recorded in dialogs, whether
 * the window is gone, the session's user and role, and the stored last user. They cover login by
 * id or name, with any case and blanks, an ambiguous name, a missing account, a disabled user,
 * unusual input and a broken view.
 */
#include "TestSupport.h"

#include "MdiFrmMain.h"
#include "base/IniFile.h"
#include "base/Passwords.h"
#include "data/DbError.h"
#include "frmLogin.h"
#include "session/Session.h"
#include "ui/Texts.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

class LoginTest : public testsupport::DbTest {
protected:
    // lastUser is set before the window is shown, so Load prefills the id box with it.
    void SetUp() override {
        DbTest::SetUp();
        session.workstation.lastUser = QStringLiteral("admin");
        // 'norole' has no role, 'nopwd' no account at all, 'gone' is disabled.
        addUser(QStringLiteral("clerk"), QStringLiteral("王小明"), QStringLiteral("Secret9"),
                QStringLiteral("Y"), QStringLiteral("3"));
        addUser(QStringLiteral("boss2"), QStringLiteral("李老"), QStringLiteral("OldPass"),
                QStringLiteral("Y"), QStringLiteral("2"));
        addUser(QStringLiteral("norole"), QStringLiteral("无角色"), QStringLiteral("pw-n"),
                QStringLiteral("Y"), QString());
        addUser(QStringLiteral("nopwd"), QStringLiteral("无密码"), QString(), QStringLiteral("Y"),
                QString());
        addUser(QStringLiteral("gone"), QStringLiteral("停用"), QStringLiteral("abc"),
                QStringLiteral("N"), QStringLiteral("3"));
        login = shell::showLoginWindow(session);
    }

    // login is a QPointer, so the delete is harmless if a successful login already removed the
    // window.
    void TearDown() override {
        delete login.data();
        delete shell::existingMainWindow();
        DbTest::TearDown();
    }

    // A user row, and his database account with `password` unless that is null.
    static void addUser(const QString& id, const QString& name, const QString& password,
                        const QString& status, const QString& role) {
        // The role is inserted without quotes, and an empty role becomes SQL null.
        testsupport::adminSql(
            QStringLiteral("insert into tb_user(user_id,user_name,status,role) "
                           "values('%1','%2','%3',%4)")
                .arg(id, name, status, role.isEmpty() ? QStringLiteral("null") : role));
        // Only a null password skips the account; an empty but non-null string would still create
        // one.
        if (!password.isNull())
            testsupport::adminSql(QStringLiteral("call korvane_set_password('%1','%2')")
                                      .arg(id, core::accountPassword(password)));
    }

    void typeAndPressOk(const QString& user, const QString& password) {
        login->txtUserID->setText(user);
        login->TxtPwd->setText(password);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
    }

    // Focus checks need an active window, since focus is tracked only there.
    void activate() {
        QApplication::setActiveWindow(login);
        ASSERT_TRUE(QTest::qWaitForWindowActive(login));
    }

    // A login window that is gone or hidden counts as a successful login.
    bool loggedIn() const { return login.isNull() || !login->isVisible(); }

    QPointer<shell::frmLogin> login;
};

TEST_F(LoginTest, LoadShowsTheLastUserAndTheClientTitle) {
    EXPECT_EQ(login->txtUserID->text(), QStringLiteral("admin"));
    EXPECT_EQ(login->windowTitle(), QStringLiteral("KorvaneV5.0 Client"));
    EXPECT_EQ(session.langIndex(), 2);
    EXPECT_EQ(login->focusWidget(), login->TxtPwd) << "only the password is left to type";
}

// Blanks are trimmed, so "   " is an empty id and gets message 283, captioned with the client
// title.
TEST_F(LoginTest, EmptyUserIdAsksForIt) {
    typeAndPressOk(QStringLiteral("   "), QStringLiteral("x"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 283));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Exclamation);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("KorvaneV5.0 Client"));
    EXPECT_FALSE(loggedIn());
}

TEST_F(LoginTest, WrongPasswordSaysSoAndFocusesThePasswordBox) {
    activate();
    typeAndPressOk(QStringLiteral("clerk"), QStringLiteral("wrong"));
    ASSERT_EQ(dialogs.texts(), QStringList{ui::msgText(session, 284)});
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Exclamation);
    EXPECT_EQ(QApplication::focusWidget(), login->TxtPwd);
    EXPECT_FALSE(loggedIn());
}

// The cases show that the name logs in like the id, and that blanks and letter case in the
// password are ignored. norole, stored with a null role, signs in with role number 3. The
// remembered last user is the stored id, not what was typed.
TEST_F(LoginTest, AcceptedLoginsFillTheUserStateAndRememberTheId) {
    struct Case {
        QString typedUser;
        QString typedPassword;
        QString userId;
        short role;
    };
    const QList<Case> cases{
        {QStringLiteral("clerk"), QStringLiteral("Secret9"), QStringLiteral("clerk"), 3},
        {QStringLiteral("  王小明 "), QStringLiteral("  sEcReT9  "), QStringLiteral("clerk"),
         3}, // by name, case, blanks
        {QStringLiteral("CLERK"), QStringLiteral("SECRET9"), QStringLiteral("clerk"), 3},
        {QStringLiteral("norole"), QStringLiteral("PW-N"), QStringLiteral("norole"), 3},
        {QStringLiteral("boss2"), QStringLiteral("oldpass"), QStringLiteral("boss2"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typedUser.toStdString());
        // A successful login takes the window away, so each case after the first needs a new one.
        if (!login)
            login = shell::showLoginWindow(session);
        typeAndPressOk(c.typedUser, c.typedPassword);
        EXPECT_TRUE(dialogs.messages.isEmpty())
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(loggedIn());
        EXPECT_EQ(session.userId(), c.userId);
        EXPECT_EQ(core::roleNumber(session.role()), c.role);
        EXPECT_EQ(core::ReadIniValue(QStringLiteral("LoginInfo"), QStringLiteral("lastUser"),
                                     session.workstation.configPath),
                  c.userId);
        ASSERT_NE(shell::existingMainWindow(), nullptr);
        EXPECT_TRUE(shell::existingMainWindow()->isVisible());
        delete shell::existingMainWindow();
        dialogs.clear();
    }
}

// Two users, boss and clerk, are each stored under one name and one id, and one user's name equals
// the other's id. Typing "clerk" still logs in the user whose id is clerk. A name shared by two
// users is refused without a message, even with one of their passwords.
TEST_F(LoginTest, AnExactLoginIdWinsOverAnotherUsersName) {
    // Rows older than the user windows' checks: one user named like another's id, two users
    // sharing a name.
    addUser(QStringLiteral("boss"), QStringLiteral("clerk"), QStringLiteral("BossPw"),
            QStringLiteral("Y"), QStringLiteral("1"));
    addUser(QStringLiteral("twin1"), QStringLiteral("双胞胎"), QStringLiteral("pw1"),
            QStringLiteral("Y"), QStringLiteral("3"));
    addUser(QStringLiteral("twin2"), QStringLiteral("双胞胎"), QStringLiteral("pw2"),
            QStringLiteral("Y"), QStringLiteral("3"));
    struct Case {
        QString typedUser;
        QString typedPassword;
        QString userId; // empty: refused without a message
    };
    const QList<Case> cases{
        {QStringLiteral("clerk"), QStringLiteral("Secret9"), QStringLiteral("clerk")},
        {QStringLiteral("boss"), QStringLiteral("BossPw"), QStringLiteral("boss")},
        {QStringLiteral("twin2"), QStringLiteral("pw2"), QStringLiteral("twin2")},
        {QStringLiteral("双胞胎"), QStringLiteral("pw1"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typedUser.toStdString());
        delete login.data();
        login = shell::showLoginWindow(session);
        // Clears the signed-in id, so a refused case leaves the session's id empty.
        session.signIn(QString(), session.userName(), session.role());
        typeAndPressOk(c.typedUser, c.typedPassword);
        EXPECT_TRUE(dialogs.messages.isEmpty())
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(loggedIn(), !c.userId.isEmpty());
        EXPECT_EQ(session.userId(), c.userId);
        delete shell::existingMainWindow();
    }
}

// The server checks the password; the client reads no password material before or after.
TEST_F(LoginTest, TheSignedInUserWorksOnHisOwnAccountWithHisRole) {
    // Blanks and upper case in the password are accepted here too.
    typeAndPressOk(QStringLiteral("boss2"), QStringLiteral(" OLDPASS "));
    ASSERT_TRUE(loggedIn());
    // After login, the connection runs under the database role that matches role 2.
    EXPECT_EQ(session.db().scalar(data::Statement(QStringLiteral("select current_role()"))),
              QVariant(QStringLiteral("korvane_manager")));
    EXPECT_EQ(session.db()
                  .scalar(data::Statement(QStringLiteral("select user_id from v_my_user")))
                  .toString(),
              QStringLiteral("boss2"));
    // Reading the pwd column throws, so the signed-in connection cannot see stored passwords.
    EXPECT_THROW(session.db().query(data::Statement(QStringLiteral("select pwd from tb_user"))),
                 data::DbError);
    // No row keeps a pwd once it has a database account.
    EXPECT_EQ(testsupport::adminSql(QStringLiteral(
                  "select count(*) from tb_user where pwd is not null and db_account is not null")),
              QStringLiteral("0"));
}

// Disabled and unknown ids, ids with quotes, backslash, percent, underscore and non-Latin
// characters, and a 5000-character id and password all fail quietly. No message appears and the
// window stays.
TEST_F(LoginTest, RefusedWithoutAMessage) {
    const QStringList users{QStringLiteral("gone"), QStringLiteral("nobody"),
                            QStringLiteral("x' or '1'='1"), QStringLiteral("O'Brien"),
                            QStringLiteral("\\%_😀这高给进")};
    for (const QString& user : users) {
        typeAndPressOk(user, QStringLiteral("abc"));
        EXPECT_TRUE(dialogs.messages.isEmpty()) << user.toStdString();
        EXPECT_FALSE(loggedIn()) << user.toStdString();
    }
    typeAndPressOk(QString(5000, QLatin1Char('x')), QString(5000, QLatin1Char('y')));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(loggedIn());
}

// A user without an account gets the wrong-password message 284, whatever is typed and even when
// nothing is typed.
TEST_F(LoginTest, AUserWithoutAnAccountRefusesAnyTypedPassword) {
    for (const QString& typed : {QStringLiteral("something"), QString()}) {
        typeAndPressOk(QStringLiteral("nopwd"), typed);
        EXPECT_EQ(dialogs.texts(), QStringList{ui::msgText(session, 284)});
        EXPECT_FALSE(loggedIn());
        dialogs.clear();
    }
}

// Enter in the id box moves focus to the password box, and Enter there presses OK.
TEST_F(LoginTest, EnterMovesFromUserToPasswordAndLogsIn) {
    activate();
    login->txtUserID->setFocus();
    login->txtUserID->setText(QStringLiteral("clerk"));
    QTest::keyClick(login->txtUserID, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), login->TxtPwd);
    login->TxtPwd->setText(QStringLiteral("Secret9"));
    QTest::keyClick(login->TxtPwd, Qt::Key_Return);
    EXPECT_TRUE(loggedIn());
    EXPECT_EQ(session.userId(), QStringLiteral("clerk"));
}

// Dropping the view makes the login query fail. The error names the view, uses the Information
// icon, and leaves the window up.
TEST_F(LoginTest, DatabaseErrorIsShownAndTheWindowStays) {
    testsupport::adminSql(QStringLiteral("drop view v_login_user"));
    typeAndPressOk(QStringLiteral("clerk"), QStringLiteral("Secret9"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Information);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("v_login_user")));
    EXPECT_FALSE(loggedIn());
}

} // namespace
