#include "CoreSupport.h"

#include "core/AppState.h"
#include "core/IniFile.h"
#include "data/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <pwd.h>
#include <unistd.h>

namespace testsupport {

namespace {

QString env(const char* name) {
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        throw std::runtime_error(std::string("environment variable missing (run scripts/test): ") +
                                 name);
    return value;
}

// The server's administrator is the operating-system user that owns it, over the socket.
QString serverOwner() {
    const passwd* entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("root");
}

QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString connectionString() {
    return data::Connection::connectionString(env("KORVANE_TEST_DSN"), env("KORVANE_TEST_SERVER"),
                                              env("KORVANE_TEST_UID"), env("KORVANE_TEST_PWD"));
}

QString fixtureConnectionString() {
    return data::Connection::connectionString(env("KORVANE_TEST_DSN"), env("KORVANE_TEST_SERVER"),
                                              env("KORVANE_TEST_FIXTURE_UID"),
                                              env("KORVANE_TEST_FIXTURE_PWD"));
}

QString adminSql(const QString& sql, const QString& database) {
    QProcess process;
    QStringList args{
        QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + env("KORVANE_TEST_SOCKET"),
        QStringLiteral("-u") + serverOwner(), QStringLiteral("-N"), QStringLiteral("-B")};
    if (!database.isEmpty())
        args << database;
    process.start(QStringLiteral("mariadb"), args);
    process.write(sql.toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(120000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("admin SQL failed: " +
                                 process.readAllStandardError().toStdString());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

void resetDatabase() {
    const QString db = QStringLiteral(KORVANE_DB_DIR);
    static const QString seed = [&db] {
        QString text = readFile(db + QStringLiteral("/schema.sql")) + QLatin1Char('\n') +
                       readFile(db + QStringLiteral("/seed.sql"));
        const QDir captions(db + QStringLiteral("/captions"));
        const QStringList files =
            captions.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        for (const QString& file : files)
            text += QLatin1Char('\n') + readFile(captions.filePath(file));
        return text;
    }();
    adminSql(
        QStringLiteral("DROP DATABASE IF EXISTS zeverave; CREATE DATABASE zeverave CHARACTER SET "
                       "utf8mb4 COLLATE utf8mb4_general_ci; USE zeverave;\n") +
            seed,
        QString());
}

void loadDemoData() {
    adminSql(readFile(QStringLiteral(KORVANE_DB_DIR) + QStringLiteral("/demo.sql")));
}

void writeConfig(const QString& folder, const QString& extra) {
    QFile file(folder + QStringLiteral("/Config.ini"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const QString text = QStringLiteral("[ServerInfo]\nserverName=%1\ndsn=%2\nuid=%3\npwd=%4\n\n"
                                        "[LoginInfo]\nlastUser=admin\n")
                             .arg(env("KORVANE_TEST_SERVER"), env("KORVANE_TEST_DSN"),
                                  env("KORVANE_TEST_UID"), env("KORVANE_TEST_PWD")) +
                         extra;
    file.write(text.toUtf8());
}

// ---------------------------------------------------------------- CoreDbTest

void CoreDbTest::SetUp() {
    resetDatabase();
    clock = std::make_unique<core::FixedClock>(QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
    core::setClock(clock.get());
    ASSERT_TRUE(appFolder.isValid());
    core::setApplicationFolder(appFolder.path());
    writeConfig(appFolder.path());

    core::AppState& s = core::state();
    s = core::AppState();
    s.configPath = appFolder.path() + QStringLiteral("/Config.ini");
    s.conn = std::make_unique<data::Connection>();
    s.conn->open(connectionString());
    s.msgRs = s.conn->query(
        data::Statement(QStringLiteral("select id,eng,chs from tb_lang where id>280")));
    s.chgErrDays = 3;
    actAs(QStringLiteral("admin"), 1);
}

void CoreDbTest::TearDown() {
    core::state().conn.reset();
    core::setClock(nullptr);
    core::setApplicationFolder(QString());
}

void CoreDbTest::actAs(const QString& userId, short role) {
    core::AppState& s = core::state();
    s.curUserId = userId;
    s.curUserName = userId;
    s.curRole = role;
}

} // namespace testsupport
