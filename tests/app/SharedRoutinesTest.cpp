/*
 * Tests the INI reading and writing routines and a few shared helpers against files in a temporary
 * directory. The reading cases cover case-insensitive matching of section and key, trimmed and
 * unquoted values, UTF-8 text, a 255-character cap and absent sections, keys or files. The writing
 * cases check that only the target line changes, that new keys and sections are added with the
 * file's own CRLF endings, and that written files end up owner-only. Fixtures are written with
 * writeAll and compared whole with readAll, so every expected line ending counts.
 */
#include "session/SharedRoutines.h"
#include "base/Clock.h"
#include "base/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString readAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

void writeAll(const QString& path, const QString& text) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.toUtf8());
}

TEST(IniFile, ReadsLikeThePrivateProfile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    // 300 characters, so the read must cut the value to 255, as the last row of the table expects.
    const QString longValue(300, QLatin1Char('v'));
    writeAll(path,
             QStringLiteral("; workstation settings\n[ServerInfo]\nserverName = db01 \nempty=\n"
                            "quoted=\"a b\"\n[LoginInfo]\nlastUser=张三\nlong=") +
                 longValue + QLatin1Char('\n'));
    // An empty expected QString stands for both an empty value and a key or section that is not
    // found; the two read the same.
    struct Case {
        const char* section;
        const char* key;
        QString expected;
    };
    // Row two differs from row one only in letter case, and "serverName = db01 " shows that the
    // spaces around a value are trimmed.
    const Case cases[] = {
        {"ServerInfo", "serverName", QStringLiteral("db01")},
        {"serverinfo", "SERVERNAME", QStringLiteral("db01")},
        {"ServerInfo", "empty", QString()},
        {"ServerInfo", "missing", QString()},
        {"NoSection", "serverName", QString()},
        {"ServerInfo", "quoted", QStringLiteral("a b")},
        {"LoginInfo", "lastUser", QStringLiteral("张三")},
        {"LoginInfo", "long", longValue.left(255)},
    };
    // Streaming section and key names the failing row, because every row goes through the same
    // EXPECT.
    for (const Case& c : cases) {
        EXPECT_EQ(
            core::ReadIniValue(QString::fromLatin1(c.section), QString::fromLatin1(c.key), path),
            c.expected)
            << c.section << "/" << c.key;
    }
    // A file that does not exist reads as an empty value rather than failing.
    EXPECT_EQ(core::ReadIniValue(QStringLiteral("ServerInfo"), QStringLiteral("serverName"),
                                 dir.filePath(QStringLiteral("absent.ini"))),
              QString());
}

TEST(IniFile, WriteChangesOnlyItsLineAndKeepsTheRest) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    writeAll(path,
             QStringLiteral("; keep me\r\n[ServerInfo]\r\nserverName=db01\r\n\r\n[LoginInfo]\r\n"
                            "lastUser=old\r\nlanguage=2\r\n"));
    // The section and key are given in a different case. The existing line is replaced and takes
    // the key spelling passed in ("LastUser"), while language=2 stays as it was.
    EXPECT_TRUE(core::WriteIniValue(QStringLiteral("loginINFO"), QStringLiteral("LastUser"),
                                    QStringLiteral("u01"), path));
    // A new key in an existing section goes after that section's last key, ahead of the blank line
    // that separates it from the next section.
    EXPECT_TRUE(core::WriteIniValue(QStringLiteral("ServerInfo"), QStringLiteral("dsn"),
                                    QStringLiteral("zuvado"), path));
    // An absent section is appended at the end, after a blank separator line, with CRLF endings
    // like the rest of the file.
    EXPECT_TRUE(core::WriteIniValue(QStringLiteral("runtime"), QStringLiteral("bgTimer"),
                                    QStringLiteral("3600.5"), path));
    EXPECT_EQ(readAll(path),
              QStringLiteral("; keep me\r\n[ServerInfo]\r\nserverName=db01\r\ndsn=zuvado\r\n"
                             "\r\n[LoginInfo]\r\nLastUser=u01\r\nlanguage=2\r\n\r\n"
                             "[runtime]\r\nbgTimer=3600.5\r\n"));

    // Writing to a file that is not there yet creates it, and the value can be read back.
    const QString fresh = dir.filePath(QStringLiteral("new.ini"));
    EXPECT_TRUE(core::WriteIniValue(QStringLiteral("LoginInfo"), QStringLiteral("lastUser"),
                                    QStringLiteral("admin"), fresh));
    EXPECT_EQ(core::ReadIniValue(QStringLiteral("LoginInfo"), QStringLiteral("lastUser"), fresh),
              QStringLiteral("admin"));
}

TEST(IniFile, WrittenFileIsReadableByItsOwnerOnly) {
    QTemporaryDir dir;
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString existing = dir.filePath(QStringLiteral("Config.ini"));
    writeAll(existing, QStringLiteral("[ServerInfo]\npwd=secret\n"));
    // The existing file starts out group- and other-readable, so the write has to narrow its
    // permissions, not just keep them.
    QFile::setPermissions(existing, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QString fresh = dir.filePath(QStringLiteral("new.ini"));
    for (const QString& path : {existing, fresh}) {
        ASSERT_TRUE(core::WriteIniValue(QStringLiteral("LoginInfo"), QStringLiteral("lastUser"),
                                        QStringLiteral("u01"), path));
        // Qt also sets the User bits when the running user owns the file; masking them out
        // compares only the owner, group and other bits.
        EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  ownerOnly)
            << path.toStdString();
    }
}

TEST(SharedRoutines, CleanSqlTextReplacesTheFourCharactersInPlace) {
    QString text = QStringLiteral("O'Brien (spare), 2");
    // The argument itself is changed and the same text is returned. Backslash, percent, underscore
    // and semicolon are left alone.
    const QString returned = core::CleanSqlText(text);
    EXPECT_EQ(text, QStringLiteral("O“Brien （spare）， 2"));
    EXPECT_EQ(returned, text);
    EXPECT_EQ(core::CleanSqlText(QStringLiteral("无需处理 \\ % _ ;")),
              QStringLiteral("无需处理 \\ % _ ;"));
}

TEST(SharedRoutines, NowStampReadsTheClock) {
    // At 08:05:59 the stamp is "2026-03-07 08:05", so seconds are dropped, not rounded.
    core::FixedClock clock(QDateTime(QDate(2026, 3, 7), QTime(8, 5, 59)));
    core::setClock(&clock);
    EXPECT_EQ(core::NowStamp(), QStringLiteral("2026-03-07 08:05"));
    // An invalid date-time gives the fixed "2000-1-1" stamp.
    clock.set(QDateTime());
    EXPECT_EQ(core::NowStamp(), QStringLiteral("2000-1-1"));
    // The fixed clock is a local, so it is uninstalled before it goes out of scope.
    core::setClock(nullptr);
    EXPECT_FALSE(core::GetMachineName().isEmpty());
}

} // namespace
