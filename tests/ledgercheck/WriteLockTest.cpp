/*
 * Checks that ledger postings and exchange-rate saves serialise through database rows whose
 * version rises with each save, and that a second transaction locking the same part must wait for
 * the first. Each test seeds rows through admin SQL on the DbTest fixture's session, acts through
 * the ledger, currency or core call, and then reads tb_part, tb_store or tb_write_lock back as
 * text.
 */
#include "TestSupport.h"

#include "currency/Rates.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/WriteLocks.h"
#include "ledger/Posting.h"
#include "session/Session.h"

namespace {

// The locks are writes (a cluster certifies writes, not locking reads): each save raises the
// version of the row it serialises on.
class WriteLockTest : public testsupport::DbTest {};

// Reads lock_ver through the admin connection as text, so callers compare against strings such as
// "0" or "2".
QString lockVersion(const QString& part) {
    return testsupport::adminSql(
        QStringLiteral("select lock_ver from tb_part where part_no='%1'").arg(part));
}

TEST_F(WriteLockTest, EachPostingRaisesItsPartsLockVersion) {
    testsupport::adminSql(QStringLiteral("INSERT INTO tb_part (part_no) VALUES ('K1'),('K2');"));
    ledger::Posting posting;
    posting.partNo = QStringLiteral("K1");
    posting.quantity = *core::Quantity::of(5);
    posting.userId = session.userId();
    // Two postings on K1 give version 2, while K2 stays at 0, so the version counts per part row.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(ledger::postMovement(session.db(), posting).outcome,
                  ledger::PostResult::Outcome::Posted);
    EXPECT_EQ(lockVersion(QStringLiteral("K1")), QStringLiteral("2"));
    EXPECT_EQ(lockVersion(QStringLiteral("K2")), QStringLiteral("0"));

    // An unknown part must come back as PartMissing, and tb_store must still hold the two rows the
    // test expects.
    posting.partNo = QStringLiteral("NOPART");
    EXPECT_EQ(ledger::postMovement(session.db(), posting).outcome,
              ledger::PostResult::Outcome::PartMissing);
    EXPECT_EQ(testsupport::adminSql(QStringLiteral("select count(*) from tb_store")),
              QStringLiteral("2"));
}

TEST_F(WriteLockTest, RateSavesTakeOneSharedLockRow) {
    // Two saves of the same currency raise one shared row named tb_exchg to version 2 instead of
    // adding a row for each save.
    currency::saveRate(session.db(), QStringLiteral("USD"), 7.1, QStringLiteral("admin"), false);
    currency::saveRate(session.db(), QStringLiteral("USD"), 7.2, QStringLiteral("admin"), false);
    EXPECT_EQ(testsupport::adminSql(
                  QStringLiteral("select concat(lock_name,':',lock_ver) from tb_write_lock")),
              QStringLiteral("tb_exchg:2"));
}

// A second unit on the same part waits for the first one's lock, on one server as on a cluster.
TEST_F(WriteLockTest, ASecondLockOnThePartWaitsForTheFirst) {
    testsupport::adminSql(QStringLiteral("INSERT INTO tb_part (part_no) VALUES ('K1')"));
    // A second connection is a separate session, so its lock competes with the fixture's open
    // transaction.
    data::Connection other;
    other.open(testsupport::connectionString());
    // A one-second wait makes the blocked lockPart fail fast with a DbError instead of hanging the
    // test.
    other.execute(data::Statement(QStringLiteral("set session innodb_lock_wait_timeout=1")));
    // The first transaction stays open until the end of the test, so it holds the part's lock
    // throughout.
    data::Transaction first(session.db());
    ASSERT_TRUE(core::lockPart(session.db(), QStringLiteral("K1")));
    data::Transaction second(other);
    try {
        // This call must block on the row locked above and then throw; returning normally means it
        // did not wait.
        core::lockPart(other, QStringLiteral("K1"));
        ADD_FAILURE() << "the second lock did not wait";
    } catch (const data::DbError& error) {
        // 1205 is the native error the test expects once the one-second wait runs out.
        EXPECT_EQ(error.nativeError(), 1205);
    }
}

} // namespace
