#pragma once

#include "base/Clock.h"
#include "data/Connection.h"
#include "session/Session.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}

namespace testsupport {

// Connection string of the throwaway server the test command started.
QString connectionString();
// The same for the fixtures' account, which may also lock tables (the program's may not).
QString fixtureConnectionString();
// The operating-system user that administers the test servers over their sockets.
QString serverOwner();
// Runs SQL as the server's administrator over the local socket (set-up, kills, checks).
QString adminSql(const QString& sql, const QString& database = QStringLiteral("zeverave"));
// A fresh database zeverave from schema and seed.
void resetDatabase();
// Loads db/demo.sql into the current database.
void loadDemoData();
// Checks every part's chain of running balances: each row's balance is the one before plus its
// effect (a stock-out subtracts), and exactly one row, the largest id, is marked current. With
// `stockOutsNotBelowZero`, no stock-out row holds a balance below 0 either (postings alone keep
// that; corrections may not). Returns the parts' rows in all.
int expectSoundChains(const QStringList& parts, bool stockOutsNotBelowZero);
// The session of the test that runs now, for helpers outside the fixture; throws without one.
core::Session& testSession();
// The link on which the running test's fixtures write the rows a test starts from: the program's
// statements under no user's rules (a clerk's posting on his behalf, rows of any day).
data::Connection& fixtureDb();
// The password the fixtures give users' database accounts.
inline constexpr char kTestUserPassword[] = "test-pw1";
// Gives the user his database account with kTestUserPassword (creating it when he has none);
// returns the account's name.
QString giveAccount(const QString& userId);
// Whether the user's database account takes the password a clerk types (trimmed, case folded).
bool accountTakes(const QString& userId, const QString& typed);
// A link signed in to the user's own account with his role taken up, as the login opens it.
std::unique_ptr<data::Connection> ownLink(const QString& userId);
// Makes `userId` an active user with `role` (1 Admin .. 4 Guest), adding him when he is none.
void makeUser(const QString& userId, short role);
// Links of other clerks working at once, users `prefix`0.. with `role`, each on his own account.
std::vector<std::unique_ptr<data::Connection>> clerkLinks(const QString& prefix, int count,
                                                          short role);
// Writes a Config.ini for the test server into `folder`.
void writeConfig(const QString& folder, const QString& extra = {});

// Base of tests that need the database but no window: fresh data, a session of its own with its
// connection opened as the start-up opens it and its message texts loaded, the clock fixed, an
// application folder of its own.
class CoreDbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Signs this user, with this role, into the session on his own account (made for him when
    // he is not a user yet), without the login window.
    void actAs(const QString& userId, short role);
    // Signs this user into the session on a link of his own account, so that the server holds
    // him to his role as it holds a signed-in clerk.
    void signInOwnAccount(const QString& userId);

    // The test clock's start, `minutes` later, as the ledger and the windows show times.
    QString stamp(int minutes = 0,
                  const QString& format = QStringLiteral("yyyy-MM-dd HH:mm:ss")) const {
        return startedAt.addSecs(minutes * 60).toString(format);
    }

    core::Session session;
    std::unique_ptr<data::Connection> fixtureLink;
    std::unique_ptr<core::FixedClock> clock;
    QDateTime startedAt; // the server's time to the minute when the test began
    QTemporaryDir appFolder;
};

} // namespace testsupport
