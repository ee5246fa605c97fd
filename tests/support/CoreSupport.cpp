/*
 * Sets up a throwaway MariaDB server for tests: it runs SQL and dumps as the server's
 * administrator through the command-line client on the test socket, restores a fresh database,
 * checks stock balance chains, and opens links on users' own accounts. Every setting comes from
 * KORVANE_TEST_* environment variables. CoreDbTest::SetUp resets the data, fixes the clock at the
 * server's minute, writes a Config.ini into a temporary folder and signs in admin. It then
 * publishes its session and fixture link in file-scope pointers for testSession and fixtureDb, and
 * TearDown clears them before anything closes.
 */
#include "CoreSupport.h"

#include "base/IniFile.h"
#include "base/Passwords.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "session/Session.h"
#include "session/Texts.h"
#include "users/UserRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <pwd.h>
#include <unistd.h>

namespace testsupport {

namespace {

// An empty value counts as missing, so a variable set to an empty string also throws.
QString env(const char* name) {
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        throw std::runtime_error(std::string("environment variable missing (run scripts/test): ") +
                                 name);
    return value;
}

// Non-owning pointers into the running CoreDbTest; SetUp sets them and TearDown nulls them.
core::Session* runningSession = nullptr;
data::Connection* runningFixtureLink = nullptr;

// Reads the whole file as UTF-8 and throws when it cannot be opened.
QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(file.readAll());
}

} // namespace

// The server's administrator is the operating-system user that owns it, over the socket.
QString serverOwner() {
    // Falls back to root when the effective uid has no passwd entry.
    const passwd* entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("root");
}

QString connectionString() {
    return data::Connection::connectionString(env("KORVANE_TEST_DSN"), env("KORVANE_TEST_SERVER"),
                                              env("KORVANE_TEST_UID"), env("KORVANE_TEST_PWD"));
}

QString fixtureConnectionString() {
    return data::Connection::connectionString(env("KORVANE_TEST_DSN"), env("KORVANE_TEST_SERVER"),
                                              env("KORVANE_TEST_FIXTURE_UID"),
                                              env("KORVANE_TEST_FIXTURE_PWD"));
}

namespace {

// The administrator's command-line tools on the test server's socket.
QStringList adminToolArgs() {
    // --no-defaults keeps option files from steering the connection; both mariadb and mariadb-dump
    // take these arguments.
    return {QStringLiteral("--no-defaults"),
            QStringLiteral("--socket=") + env("KORVANE_TEST_SOCKET"),
            QStringLiteral("-u") + serverOwner()};
}

} // namespace

QString adminSql(const QString& sql, const QString& database) {
    QProcess process;
    // -N drops column headers and -B gives batch output, so each result row comes back as one line
    // of tab-separated fields, the form expectSoundChains splits.
    QStringList args = adminToolArgs() << QStringLiteral("-N") << QStringLiteral("-B");
    // With an empty name the client selects no database, which resetDatabase needs because its SQL
    // drops and recreates zeverave itself.
    if (!database.isEmpty())
        args << database;
    process.start(QStringLiteral("mariadb"), args);
    // The SQL goes in on standard input; closing the channel gives the client end of input so it
    // can finish.
    process.write(sql.toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(120000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("admin SQL failed: " +
                                 process.readAllStandardError().toStdString());
    // Trimming removes the trailing newline, so a single-value query yields just the value and an
    // empty result yields an empty string.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

namespace {

// Like adminSql but with nothing on standard input, a five-minute wait and untrimmed output, so a
// dump keeps its text as written.
QString runTool(const QString& program, const QStringList& args,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    process.closeWriteChannel();
    process.waitForFinished(300000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error((program + QStringLiteral(" failed: ")).toStdString() +
                                 process.readAllStandardError().toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A new database made by the set-up's own migration runner, once per test program; each test then
// starts from a copy of it (loading the copy takes a fraction of the runner's time).
const QString& freshDatabaseDump() {
    // A function-local static, built on the first call only; if building throws, the next call
    // tries again.
    static const QString dump = [] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // DB_SOCKET points the migration script at the test server rather than another one.
        environment.insert(QStringLiteral("DB_SOCKET"), env("KORVANE_TEST_SOCKET"));
        runTool(QStringLiteral("bash"),
                {QStringLiteral(KORVANE_SOURCE_DIR "/scripts/migrate"), QStringLiteral("--fresh")},
                environment);
        return runTool(QStringLiteral("mariadb-dump"),
                       adminToolArgs()
                           << QStringLiteral("--routines") << QStringLiteral("--triggers")
                           << QStringLiteral("--events") << QStringLiteral("--skip-comments")
                           << QStringLiteral("zeverave"));
    }();
    return dump;
}

} // namespace

void resetDatabase() {
    // The dump is fetched before any drop. GROUP_CONCAT builds one DROP USER for every account
    // named kv_… (the underscore escaped so it is not a wildcard); with none, IFNULL yields the
    // no-op DO 0, so PREPARE always gets a statement.
    const QString& dump = freshDatabaseDump();
    // Users' accounts outlive the database: the previous test's go with it.
    adminSql(
        QStringLiteral(
            "SELECT IFNULL(CONCAT('DROP USER ', GROUP_CONCAT(CONCAT(QUOTE(user),'@',QUOTE(host)))),"
            " 'DO 0') INTO @drop_accounts FROM mysql.user WHERE user LIKE 'kv\\_%';"
            " PREPARE drop_accounts FROM @drop_accounts; EXECUTE drop_accounts;"
            " DROP DATABASE IF EXISTS zeverave; CREATE DATABASE zeverave CHARACTER SET "
            "utf8mb4 COLLATE utf8mb4_general_ci; USE zeverave;\n") +
            dump,
        QString());
}

void loadDemoData() {
    adminSql(readFile(QStringLiteral(KORVANE_SOURCE_DIR "/db/demo.sql")));
}

// Actions value 2 is a stock-out and subtracts; any other value adds. Example: row 1 actions 1,
// qty 5, balance 5 (0+5); row 2 actions 2, qty 3, balance 2 (5-3); the last balance 2 equals the
// summed effects 5-3.
int expectSoundChains(const QStringList& parts, bool stockOutsNotBelowZero) {
    int rowsInAll = 0;
    for (const QString& part : parts) {
        const QString dump =
            adminSql(QStringLiteral("select id,actions,min_qty,balance,isbalance from tb_store "
                                    "where part_no='%1' order by id")
                         .arg(part));
        // Splitting an empty string gives one empty element, which would index past the fields, so
        // no rows means an empty list.
        const QStringList chain = dump.isEmpty() ? QStringList() : dump.split(QLatin1Char('\n'));
        rowsInAll += static_cast<int>(chain.size());
        int previous = 0;
        int effects = 0;
        int marked = 0;
        for (qsizetype i = 0; i < chain.size(); ++i) {
            const QStringList f = chain[i].split(QLatin1Char('\t'));
            const bool stockOut = f[1].toInt() == 2;
            const int effect = stockOut ? -f[2].toInt() : f[2].toInt();
            effects += effect;
            EXPECT_EQ(f[3].toInt(), previous + effect)
                << part.toStdString() << " id " << f[0].toStdString();
            if (stockOut && stockOutsNotBelowZero) {
                EXPECT_GE(f[3].toInt(), 0) << "a stock-out drove the balance below 0";
            }
            if (f[4] == QLatin1String("Y")) {
                ++marked;
                // The marked row must be the last in id order, since rows are ordered by id.
                EXPECT_EQ(i, chain.size() - 1) << "the mark is not on the largest id";
            }
            previous = f[3].toInt();
        }
        // A part with no rows skips the mark and total checks.
        if (!chain.isEmpty()) {
            EXPECT_EQ(marked, 1) << part.toStdString();
            EXPECT_EQ(previous, effects) << part.toStdString();
        }
    }
    return rowsInAll;
}

QString giveAccount(const QString& userId) {
    // The stored password passes through core::accountPassword, the same step accountTakes and
    // ownLink apply to what they sign in with.
    adminSql(QStringLiteral("CALL korvane_set_password('%1', '%2')")
                 .arg(userId, core::accountPassword(QString::fromLatin1(kTestUserPassword))));
    return adminSql(
        QStringLiteral("SELECT db_account FROM tb_user WHERE user_id='%1'").arg(userId));
}

bool accountTakes(const QString& userId, const QString& typed) {
    const QString account = adminSql(
        QStringLiteral("SELECT IFNULL(db_account,'') FROM tb_user WHERE user_id='%1'").arg(userId));
    // A user without an account takes no password.
    if (account.isEmpty())
        return false;
    data::Connection conn;
    try {
        // Only a DbError counts as refusal; any other exception propagates.
        conn.open(data::Connection::connectionString(env("KORVANE_TEST_DSN"),
                                                     env("KORVANE_TEST_SERVER"), account,
                                                     core::accountPassword(typed)));
    } catch (const data::DbError&) {
        return false;
    }
    return true;
}

std::unique_ptr<data::Connection> ownLink(const QString& userId) {
    // giveAccount runs first so the account exists with kTestUserPassword before the link signs
    // in.
    const QString account = giveAccount(userId);
    auto conn = std::make_unique<data::Connection>();
    conn->open(data::Connection::connectionString(
        env("KORVANE_TEST_DSN"), env("KORVANE_TEST_SERVER"), account,
        core::accountPassword(QString::fromLatin1(kTestUserPassword))));
    const std::optional<users::SignedInUser> me = users::readSignedInUser(*conn);
    if (!me)
        throw std::runtime_error("no signed-in user on the account of " + userId.toStdString());
    // The session role follows the role read back through the link, not a role passed in.
    conn->setSessionRole(users::databaseRole(me->role));
    return conn;
}

void writeConfig(const QString& folder, const QString& extra) {
    QFile file(folder + QStringLiteral("/Config.ini"));
    // The open result is not checked; the later write simply fails on a closed file.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The extra text lands after [LoginInfo], so it can add keys there or new sections.
    const QString text = QStringLiteral("[ServerInfo]\nserverName=%1\ndsn=%2\nuid=%3\npwd=%4\n\n"
                                        "[LoginInfo]\nlastUser=admin\n")
                             .arg(env("KORVANE_TEST_SERVER"), env("KORVANE_TEST_DSN"),
                                  env("KORVANE_TEST_UID"), env("KORVANE_TEST_PWD")) +
                         extra;
    file.write(text.toUtf8());
}

// ---------------------------------------------------------------- CoreDbTest

namespace {

// The server's clock to the minute.
QDateTime serverMinute() {
    // Seconds are dropped, so startedAt and stamp() fall on whole minutes.
    return QDateTime::fromString(
        adminSql(QStringLiteral("SELECT DATE_FORMAT(SYSDATE(), '%Y-%m-%d %H:%i')")),
        QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

void CoreDbTest::SetUp() {
    // The reset comes first because the fixture link and the sign-in below need the fresh
    // database.
    resetDatabase();
    // The server judges a posting's time and a correction's age by its own clock.
    startedAt = serverMinute();
    clock = std::make_unique<core::FixedClock>(startedAt);
    // The clock gets a raw pointer to the fixture's FixedClock; TearDown sets it to null before
    // the fixture destroys the clock.
    core::setClock(clock.get());
    // ASSERT_TRUE leaves SetUp at once when the temporary folder could not be made.
    ASSERT_TRUE(appFolder.isValid());
    core::setApplicationFolder(appFolder.path());
    writeConfig(appFolder.path());

    session.workstation.configPath = appFolder.path() + QStringLiteral("/Config.ini");
    // The fixture link uses connectionString, the program's account, not fixtureConnectionString.
    fixtureLink = std::make_unique<data::Connection>();
    fixtureLink->open(connectionString());
    runningFixtureLink = fixtureLink.get();
    auto conn = std::make_unique<data::Connection>();
    conn->open(connectionString());
    // The texts are read through conn before it is moved into the session.
    session.setMessageTexts(core::messageTexts(*conn));
    session.setConnection(std::move(conn));
    session.setChgErrDays(3);
    // Role 1 is Admin, so each test starts signed in as admin.
    actAs(QStringLiteral("admin"), 1);
    // Published last, so helpers see the session only once it is complete.
    runningSession = &session;
}

void CoreDbTest::TearDown() {
    // The pointers are cleared before anything closes, so a late helper call throws instead of
    // reaching a closing session.
    runningSession = nullptr;
    runningFixtureLink = nullptr;
    session.closeConnection();
    fixtureLink.reset();
    core::setClock(nullptr);
    core::setApplicationFolder(QString());
}

void makeUser(const QString& userId, short role) {
    // On an existing user_id only role and status change, so a repeated call leaves one row and
    // reactivates the user.
    adminSql(QStringLiteral("INSERT INTO tb_user (user_id, user_name, status, filler, role) "
                            "VALUES ('%1', '%1', 'Y', 'admin', %2) ON DUPLICATE KEY UPDATE "
                            "role = VALUES(role), status = 'Y'")
                 .arg(userId)
                 .arg(role));
}

std::vector<std::unique_ptr<data::Connection>> clerkLinks(const QString& prefix, int count,
                                                          short role) {
    std::vector<std::unique_ptr<data::Connection>> links;
    // Users are prefix0 to prefix(count-1), each made and signed in on his own account.
    for (int c = 0; c < count; ++c) {
        makeUser(prefix + QString::number(c), role);
        links.push_back(ownLink(prefix + QString::number(c)));
    }
    return links;
}

void CoreDbTest::actAs(const QString& userId, short role) {
    makeUser(userId, role);
    signInOwnAccount(userId);
}

void CoreDbTest::signInOwnAccount(const QString& userId) {
    std::unique_ptr<data::Connection> own = ownLink(userId);
    const std::optional<users::SignedInUser> me = users::readSignedInUser(*own);
    // Ending the current user link first means the previous user's link is released before the new
    // one takes its place.
    session.endUserLink();
    session.useUserLink(std::move(own));
    session.signIn(me->userId, me->userName, me->role);
}

core::Session& testSession() {
    // Only a CoreDbTest's SetUp sets the pointer, so helpers used from another fixture throw.
    if (!runningSession)
        throw std::runtime_error("no test session: the fixture is not a CoreDbTest");
    return *runningSession;
}

data::Connection& fixtureDb() {
    if (!runningFixtureLink)
        throw std::runtime_error("no fixture link: the fixture is not a CoreDbTest");
    return *runningFixtureLink;
}

} // namespace testsupport
