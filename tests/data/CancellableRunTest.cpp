// A call run while its caller waits: a stop interrupts a unit of work that waits on a lock and
// keeps it from running again or committing, but never interrupts its COMMIT.
#include "CoreSupport.h"

#include "data/CancellableRun.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/UnitOfWork.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

using data::Connection;
using data::RunPhase;
using data::Statement;

namespace {

class CancellableRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::resetDatabase(); }
    void SetUp() override {
        conn.open(testsupport::connectionString());
        holder.open(testsupport::connectionString());
        days = daysOfRole3();
    }

    // Role 3's row, locked from the second session until it rolls back.
    void holdRole3() {
        holder.beginTransaction();
        holder.query(Statement(QStringLiteral("select * from tb_role where role_id=3 for update")));
    }
    // One unit that changes role 3's row, then works `workMs` on the client before it commits;
    // `runs` counts the runs that began a transaction.
    void touchRole3(int* runs, bool slowCommit = false, int workMs = 0) {
        data::Transaction transaction(conn);
        ++*runs;
        conn.execute(Statement(
            QStringLiteral("update tb_role set chgErrDays=chgErrDays+1 where role_id=3")));
        std::this_thread::sleep_for(std::chrono::milliseconds(workMs));
        if (slowCommit)
            conn.injectCommitFault(data::CommitFault::SlowCommit);
        transaction.commit();
    }
    static int daysOfRole3() {
        return testsupport::adminSql(
                   QStringLiteral("select chgErrDays from tb_role where role_id=3"))
            .toInt();
    }

    Connection conn;
    Connection holder;
    int days = 0;
};

TEST_F(CancellableRunTest, AStoppedUnitIsNeitherCommittedNorRunAgain) {
    const struct {
        const char* name;
        bool lockHeld;
        int lockWaitSeconds;
        data::RetryPolicy policy;
        int workMs;      // the unit's work on the client before it commits
        qint64 stopAtMs; // when the waiting side asks to stop
        qint64 withinMs; // when the call has ended at the latest
    } cases[] = {
        // The stop interrupts the first run while it waits on the lock.
        {"waiting on the lock", true, 20, {}, 0, 500, 3000},
        // The first run gave up waiting after 1 s; the stop comes in the pause before the second
        // (drawn between 1.5 and 3 s), when no statement runs that it could interrupt.
        {"between two runs", true, 1, {5, std::chrono::milliseconds(3000)}, 0, 1800, 6000},
        // No statement runs either while the unit works on the client; its COMMIT must not follow.
        {"between two statements", false, 20, {}, 1000, 300, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        conn.execute(Statement(
            QStringLiteral("set session innodb_lock_wait_timeout=%1").arg(c.lockWaitSeconds)));
        if (c.lockHeld)
            holdRole3();
        int runs = 0;
        QElapsedTimer timer;
        timer.start();
        const auto unit = [&] { touchRole3(&runs, false, c.workMs); };
        EXPECT_THROW(data::runCancellable(
                         conn, [&] { data::runUnitOfWork(conn, unit, c.policy); }, 100,
                         [&](RunPhase) { return timer.elapsed() < c.stopAtMs; }),
                     data::RunCancelled);
        EXPECT_LT(timer.elapsed(), c.withinMs);
        EXPECT_EQ(runs, 1);
        if (c.lockHeld)
            holder.rollback();
        EXPECT_EQ(daysOfRole3(), days);
        // Once the lock is free the next unit runs as usual on the same connection.
        runs = 0;
        data::runUnitOfWork(conn, [&] { touchRole3(&runs); });
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(daysOfRole3(), ++days);
    }
}

TEST_F(CancellableRunTest, AStopAskedWhileTheCommitIsUnderWayIsRefused) {
    int runs = 0;
    bool sawCommit = false;
    bool refused = false;
    // The COMMIT counts as under way for a while before it is sent: ask for the stop then,
    // directly and through the waiting side.
    data::runCancellable(
        conn, [&] { data::runUnitOfWork(conn, [&] { touchRole3(&runs, true); }); }, 0,
        [&](RunPhase phase) {
            if (phase != RunPhase::Committing)
                return true;
            if (!sawCommit)
                refused = !conn.cancelRunning();
            sawCommit = true;
            return false;
        });
    ASSERT_TRUE(sawCommit);
    EXPECT_TRUE(refused);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(daysOfRole3(), days + 1) << "the unit is stored and the call returned normally";
    EXPECT_FALSE(conn.commitUnderWay());
    EXPECT_EQ(conn.scalar(Statement(QStringLiteral("select 40+2"))).toInt(), 42);
}

} // namespace
