// What a unit of work tells its caller when the link fails, the server freezes, or the server
// gives the unit up: saved means stored, not saved means nothing stored.
#include "TestSupport.h"

#include "data/Connection.h"
#include "data/DbError.h"
#include "data/UnitOfWork.h"
#include "ledger/Posting.h"
#include "session/Session.h"
#include "ui/Texts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sql.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/types.h>
#include <thread>

using data::CommitFault;
using data::Connection;
using data::DbError;
using data::Statement;
using data::UnitOutcome;

namespace {

class ReliabilityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::resetDatabase(); }
    void SetUp() override {
        testsupport::adminSql(
            QStringLiteral("delete from tb_role where role_id>=100; delete from tb_commit_token; "
                           "delete from tb_store; delete from tb_part"));
        conn.open(testsupport::connectionString());
    }

    void addRole(Connection& on, int roleId) {
        on.execute(Statement::of(
            QStringLiteral("insert into tb_role(role_id,chgErrDays) values(?,0)"), roleId));
    }
    static int rowsOfRole(int roleId) {
        return testsupport::adminSql(
                   QStringLiteral("select count(*) from tb_role where role_id=%1").arg(roleId))
            .toInt();
    }

    Connection conn;
};

TEST_F(ReliabilityTest, ALostCommitIsSettledByTheUnitsToken) {
    struct Case {
        CommitFault fault;
        bool throughRunner;
        bool stored; // the unit's row is there afterwards, exactly once
        int runs;    // times the unit ran
    };
    const Case cases[] = {
        // The link drops before COMMIT: the token is missing, so the runner runs the unit again.
        {CommitFault::DropBeforeCommit, true, true, 2},
        // COMMIT done, its reply lost: the token proves it, and the unit is not run again.
        {CommitFault::LoseReplyAfterCommit, true, true, 1},
        // Without the runner the caller learns the truth either way.
        {CommitFault::DropBeforeCommit, false, false, 1},
        {CommitFault::LoseReplyAfterCommit, false, true, 1},
    };
    int roleId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(roleId);
        int runs = 0;
        bool threw = false;
        auto unit = [&] {
            ++runs;
            data::Transaction transaction(conn);
            addRole(conn, roleId);
            if (runs == 1)
                conn.injectCommitFault(c.fault);
            transaction.commit();
        };
        try {
            if (c.throughRunner)
                data::runUnitOfWork(conn, unit);
            else
                unit();
        } catch (const DbError& error) {
            threw = true;
            EXPECT_TRUE(error.isConnectionLost()) << error.what();
            EXPECT_EQ(error.unitOutcome(), UnitOutcome::NotSaved);
        }
        EXPECT_EQ(threw, !c.stored);
        EXPECT_EQ(rowsOfRole(roleId), c.stored ? 1 : 0);
        EXPECT_EQ(runs, c.runs);
        // The connection goes on working on its new link.
        EXPECT_EQ(conn.scalar(Statement(QStringLiteral("select 40+2"))).toInt(), 42);
        ++roleId;
    }
}

// A cluster node can end a unit's transaction between two statements without the error
// reaching the client; the statements after it would run in a new transaction. Here the unit's
// first run ends its own transaction behind the data layer's back, as the node would.
TEST_F(ReliabilityTest, ATransactionEndedSilentlyInTheMiddleIsNeverCommittedHalf) {
    int runs = 0;
    data::runUnitOfWork(conn, [&] {
        ++runs;
        data::Transaction transaction(conn);
        addRole(conn, 100);
        if (runs == 1)
            conn.execute(Statement(QStringLiteral("rollback")));
        addRole(conn, 101);
        transaction.commit();
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(rowsOfRole(100), 1);
    EXPECT_EQ(rowsOfRole(101), 1);

    // Without the runner the caller is told it was not saved, and nothing half is stored.
    try {
        data::Transaction transaction(conn);
        addRole(conn, 102);
        conn.execute(Statement(QStringLiteral("rollback")));
        addRole(conn, 103);
        transaction.commit();
        ADD_FAILURE() << "a broken unit was committed";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.isConflict());
        EXPECT_EQ(error.unitOutcome(), UnitOutcome::NotSaved);
        // What the clerk reads after the last run: nothing promises another one.
        EXPECT_FALSE(error.description().contains(QStringLiteral("run again"))) << error.what();
    }
    EXPECT_EQ(rowsOfRole(102), 0);
    EXPECT_EQ(rowsOfRole(103), 0);
}

// Holds the row of role 3 locked from a second session for `holdFor`.
class RowHolder {
public:
    explicit RowHolder(std::chrono::milliseconds holdFor) {
        m_conn.open(testsupport::connectionString());
        m_transaction = std::make_unique<data::Transaction>(m_conn);
        m_conn.query(Statement(QStringLiteral("select * from tb_role where role_id=3 for update")));
        m_thread = std::thread([this, holdFor] {
            std::this_thread::sleep_for(holdFor);
            m_transaction->commit();
        });
    }
    ~RowHolder() { m_thread.join(); }

private:
    Connection m_conn;
    std::unique_ptr<data::Transaction> m_transaction;
    std::thread m_thread;
};

TEST_F(ReliabilityTest, LockWaitTimeoutsAreRunAgainAndOnlyTheLastReachesTheCaller) {
    conn.execute(Statement(QStringLiteral("set session innodb_lock_wait_timeout=1")));
    auto touchRole3 = [this](int* runs) {
        ++*runs;
        data::Transaction transaction(conn);
        conn.execute(Statement(QStringLiteral("update tb_role set chgErrDays=chgErrDays+1 "
                                              "where role_id=3")));
        transaction.commit();
    };
    const int before =
        testsupport::adminSql(QStringLiteral("select chgErrDays from tb_role where role_id=3"))
            .toInt();
    {
        // The lock goes away during the second run's wait: the caller sees a plain success.
        RowHolder holder(std::chrono::milliseconds(1500));
        int runs = 0;
        data::runUnitOfWork(conn, [&] { touchRole3(&runs); });
        EXPECT_EQ(runs, 2);
    }
    {
        RowHolder holder(std::chrono::milliseconds(3500));
        int runs = 0;
        try {
            data::runUnitOfWork(
                conn, [&] { touchRole3(&runs); }, data::RetryPolicy{2});
            FAIL() << "the lock wait ended in success";
        } catch (const DbError& error) {
            EXPECT_TRUE(error.isConflict()) << error.what();
            EXPECT_EQ(error.unitOutcome(), UnitOutcome::NotSaved);
        }
        EXPECT_EQ(runs, 2);
    }
    EXPECT_EQ(
        testsupport::adminSql(QStringLiteral("select chgErrDays from tb_role where role_id=3"))
            .toInt(),
        before + 1);
}

TEST_F(ReliabilityTest, TheFirstActionsAfterTheLinkWasLostSucceed) {
    // From the client's side a server restart is this: the session is gone.
    testsupport::adminSql(QStringLiteral("KILL %1").arg(conn.sessionId()));
    EXPECT_EQ(conn.scalar(Statement(QStringLiteral("select 40+2"))).toInt(), 42);

    testsupport::adminSql(QStringLiteral("KILL %1").arg(conn.sessionId()));
    data::runInTransaction(conn, [&] { addRole(conn, 120); });
    EXPECT_EQ(rowsOfRole(120), 1);

    // A read inside a unit is not run again on its own: the whole unit is.
    data::Transaction transaction(conn);
    testsupport::adminSql(QStringLiteral("KILL %1").arg(conn.sessionId()));
    EXPECT_THROW(conn.query(Statement(QStringLiteral("select 1"))), DbError);
}

pid_t testServerPid() {
    QFile pidFile(QFileInfo(qEnvironmentVariable("KORVANE_TEST_SOCKET")).path() +
                  QStringLiteral("/mariadbd.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    return static_cast<pid_t>(pidFile.readAll().trimmed().toLongLong());
}

// Stops the test server's process for as long as it lives, or until `thawAfter` has passed (so
// that a wait without bound fails the test instead of hanging it).
class FrozenServer {
public:
    explicit FrozenServer(std::chrono::seconds thawAfter = std::chrono::seconds(0))
        : m_pid(testServerPid()) {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGSTOP);
        if (thawAfter.count() > 0)
            m_thaw = std::thread([this, thawAfter] {
                std::unique_lock lock(m_mutex);
                m_ended.wait_for(lock, thawAfter, [this] { return m_done; });
                ::kill(m_pid, SIGCONT);
            });
    }
    ~FrozenServer() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_all();
        if (m_thaw.joinable())
            m_thaw.join();
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
    }
    bool frozen() const { return m_pid > 0; }

private:
    pid_t m_pid = 0;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thaw;
};

data::LinkTimeouts shortTimeouts(int seconds) {
    return data::LinkTimeouts{seconds, seconds};
}

QString connectionStringWith(const data::LinkTimeouts& timeouts) {
    return Connection::connectionString(qEnvironmentVariable("KORVANE_TEST_DSN"),
                                        qEnvironmentVariable("KORVANE_TEST_SERVER"),
                                        qEnvironmentVariable("KORVANE_TEST_UID"),
                                        qEnvironmentVariable("KORVANE_TEST_PWD"), timeouts);
}

TEST_F(ReliabilityTest, APostingToAFrozenServerEndsWithinTheTimeoutsAndWritesNothing) {
    testsupport::adminSql(QStringLiteral("insert into tb_part(part_no,part_name,status) "
                                         "values('FRZ-1','frozen','Y')"));
    constexpr int kTimeout = 2;
    Connection short_;
    short_.open(connectionStringWith(shortTimeouts(kTimeout)), kTimeout);
    ledger::Posting posting;
    posting.action = ledger::Action::StockIn;
    posting.partNo = QStringLiteral("FRZ-1");
    posting.quantity = *core::Quantity::of(5);
    posting.userId = QStringLiteral("admin");
    QElapsedTimer timer;
    {
        FrozenServer freeze;
        ASSERT_TRUE(freeze.frozen());
        timer.start();
        try {
            ledger::postMovement(short_, posting);
            ADD_FAILURE() << "a posting to a frozen server succeeded";
        } catch (const DbError& error) {
            EXPECT_TRUE(error.isConnectionLost()) << error.what();
            EXPECT_EQ(error.unitOutcome(), UnitOutcome::NotSaved);
        }
    }
    const qint64 elapsed = timer.elapsed();
    std::cout << "frozen server: posting ended after " << elapsed << " ms\n";
    // The read timeout, and no new link tried against the frozen server.
    EXPECT_LT(elapsed, (kTimeout + 3) * 1000);
    EXPECT_EQ(testsupport::adminSql(
                  QStringLiteral("select count(*) from tb_store where part_no='FRZ-1'")),
              QStringLiteral("0"));
    // Thawed, the same connection posts again.
    EXPECT_EQ(ledger::postMovement(short_, posting).outcome, ledger::PostResult::Outcome::Posted);
}

// A server that accepted the link and froze holds the driver's log-in until it thaws; the clerk's
// sign-in, the reopening after a lost link and the lost-commit check all wait on it.
TEST_F(ReliabilityTest, EveryLogInToAFrozenServerEndsWithinTheConnectTimeout) {
    constexpr int kTimeout = 2;
    const auto bounded = [](qint64 elapsed) { return elapsed < (kTimeout * 3 + 3) * 1000; };

    // Signing in.
    {
        FrozenServer freeze(std::chrono::seconds(20));
        ASSERT_TRUE(freeze.frozen());
        QElapsedTimer timer;
        timer.start();
        Connection fresh;
        try {
            fresh.open(connectionStringWith(shortTimeouts(kTimeout)), kTimeout);
            ADD_FAILURE() << "signed in to a frozen server";
        } catch (const DbError& error) {
            EXPECT_TRUE(error.isConnectionLost()) << error.what();
        }
        std::cout << "frozen server: log-in ended after " << timer.elapsed() << " ms\n";
        EXPECT_LT(timer.elapsed(), (kTimeout + 2) * 1000);
    }

    // A COMMIT sent to a server that froze on its way: whether it was stored cannot be known,
    // and the check that would tell cannot sign in either.
    Connection clerk;
    clerk.open(connectionStringWith(shortTimeouts(kTimeout)), kTimeout);
    std::unique_ptr<FrozenServer> freeze;
    QElapsedTimer timer;
    try {
        data::Transaction transaction(clerk);
        addRole(clerk, 130);
        clerk.injectBeforeCommit(
            [&freeze] { freeze = std::make_unique<FrozenServer>(std::chrono::seconds(40)); });
        timer.start();
        transaction.commit();
        ADD_FAILURE() << "a commit to a frozen server was reported stored";
    } catch (const DbError& error) {
        EXPECT_EQ(error.unitOutcome(), UnitOutcome::Unknown) << error.what();
    }
    std::cout << "frozen server: commit in doubt reported after " << timer.elapsed() << " ms\n";
    EXPECT_TRUE(bounded(timer.elapsed()));

    // The clerk's next action on that connection is bounded too, and works once it thaws.
    timer.restart();
    EXPECT_THROW(clerk.scalar(Statement(QStringLiteral("select 1"))), DbError);
    EXPECT_TRUE(bounded(timer.elapsed())) << timer.elapsed();
    freeze.reset();
    EXPECT_EQ(clerk.scalar(Statement(QStringLiteral("select 40+2"))).toInt(), 42);
}

// The driver can leave a link that no longer gives statement handles; every call then failed at
// once with "Unknown database error." for the rest of the program's life.
TEST_F(ReliabilityTest, ALinkThatCanRunNoStatementIsRenewed) {
    SQLDisconnect(static_cast<SQLHDBC>(conn.nativeHandle()));
    try {
        conn.execute(Statement(QStringLiteral("set @x=1")));
        ADD_FAILURE() << "a statement ran on a closed link";
    } catch (const DbError& error) {
        EXPECT_TRUE(error.isConnectionLost()) << error.what();
    }
    EXPECT_EQ(conn.scalar(Statement(QStringLiteral("select 40+2"))).toInt(), 42);
    data::runInTransaction(conn, [&] { addRole(conn, 140); });
    EXPECT_EQ(rowsOfRole(140), 1);
}

// A workstation that stops in the middle of a save (frozen, suspended, its network unplugged)
// holds the part's lock; the server ends that session so the other clerks go on.
TEST_F(ReliabilityTest, ASessionIdleInsideASaveIsEndedAndItsLocksFreed) {
    testsupport::adminSql(QStringLiteral("insert into tb_part(part_no,part_name,status) "
                                         "values('IDLE-1','idle','Y')"));
    // Every link the client opens carries the bound.
    EXPECT_EQ(
        conn.scalar(Statement(QStringLiteral("select @@session.idle_transaction_timeout"))).toInt(),
        data::kIdleTransactionSeconds);

    Connection stopped;
    stopped.setIdleTransactionSeconds(2);
    stopped.open(testsupport::connectionString());
    data::Transaction held(stopped);
    stopped.execute(
        Statement(QStringLiteral("update tb_part set lock_ver=lock_ver+1 where part_no='IDLE-1'")));
    // ... and then nothing more from that workstation.

    conn.execute(Statement(QStringLiteral("set session innodb_lock_wait_timeout=8")));
    ledger::Posting posting;
    posting.action = ledger::Action::StockIn;
    posting.partNo = QStringLiteral("IDLE-1");
    posting.quantity = *core::Quantity::of(3);
    posting.userId = QStringLiteral("admin");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(ledger::postMovement(conn, posting).outcome, ledger::PostResult::Outcome::Posted);
    std::cout << "idle holder: posting went through after " << timer.elapsed() << " ms\n";
    // The stopped workstation learns its save is gone when it wakes up.
    EXPECT_THROW(held.commit(), DbError);
    EXPECT_EQ(testsupport::adminSql(
                  QStringLiteral("select count(*) from tb_store where part_no='IDLE-1'")),
              QStringLiteral("1"));
}

// Old unit-of-work tokens are dropped by the server on a schedule of its own, so that no save
// waits behind their delete.
TEST_F(ReliabilityTest, TheServerPrunesOldTokensOnItsOwn) {
    EXPECT_EQ(testsupport::adminSql(QStringLiteral("select @@global.event_scheduler")),
              QStringLiteral("ON"));
    EXPECT_EQ(testsupport::adminSql(QStringLiteral(
                  "select status from information_schema.events where "
                  "event_schema='zeverave' and event_name='ev_prune_commit_tokens'")),
              QStringLiteral("ENABLED"));
    // What it runs: a day-old token goes, a fresh one stays.
    testsupport::adminSql(QStringLiteral(
        "insert into tb_commit_token (token, created) values ('old',now() - interval 2 day),"
        "('new',now())"));
    testsupport::adminSql(QStringLiteral("alter event ev_prune_commit_tokens on schedule at "
                                         "current_timestamp on completion preserve"));
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000 &&
           testsupport::adminSql(QStringLiteral(
               "select count(*) from tb_commit_token where token='old'")) != QLatin1String("0"))
        QThread::msleep(100);
    EXPECT_EQ(testsupport::adminSql(QStringLiteral(
                  "select group_concat(token) from tb_commit_token where token in ('old','new')")),
              QStringLiteral("new"));
    testsupport::adminSql(
        QStringLiteral("alter event ev_prune_commit_tokens on schedule every 1 hour enable"));
}

class FailureTextTest : public testsupport::DbTest {};

TEST_F(FailureTextTest, SaysWhatTheFailureMeansInTheChosenLanguageWithTheDriversText) {
    const QString driver =
        QStringLiteral("[ma-3.1.15]Can't connect to server on '127.0.0.1' (115)");
    struct Case {
        int nativeError;
        UnitOutcome outcome;
        QString chinese;
        QString english;
    };
    const Case cases[] = {
        {2002, UnitOutcome::Unspecified, QStringLiteral("无法连接数据库。"),
         QStringLiteral("The database cannot be reached.")},
        {2013, UnitOutcome::NotSaved, QStringLiteral("无法连接数据库：本次修改未保存。"),
         QStringLiteral("The database cannot be reached: this change was NOT saved.")},
        {2013, UnitOutcome::Unknown, QStringLiteral("保存时与数据库的连接中断"),
         QStringLiteral("The connection to the database was lost while saving")},
        // A cluster node outside the majority: not a network fault, and nothing was saved.
        {1047, UnitOutcome::NotSaved,
         QStringLiteral("数据库暂不可用：本店的数据库集群已失去多数节点。本次修改未保存"),
         QStringLiteral("The database is not available: the store's database cluster has lost its "
                        "majority. This change was NOT saved")},
        {1047, UnitOutcome::Unspecified, QStringLiteral("数据库暂不可用"),
         QStringLiteral("The database is not available")},
        {1213, UnitOutcome::NotSaved, QStringLiteral("其他用户正在修改相同的数据"),
         QStringLiteral("Other users are changing the same data")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nativeError);
        DbError error(driver, QStringLiteral("HY000"), c.nativeError);
        error.setUnitOutcome(c.outcome);
        session.setLangIndex(2);
        EXPECT_TRUE(ui::dbErrorText(session, error).startsWith(c.chinese))
            << ui::dbErrorText(session, error).toStdString();
        EXPECT_TRUE(ui::dbErrorText(session, error).endsWith(QStringLiteral("\n\n") + driver));
        session.setLangIndex(1);
        EXPECT_TRUE(ui::dbErrorText(session, error).startsWith(c.english));
    }
    // Any other failure is the server's own text, as before.
    EXPECT_EQ(ui::dbErrorText(session, DbError(QStringLiteral("Duplicate entry"),
                                               QStringLiteral("23000"), 1062)),
              QStringLiteral("Duplicate entry"));
}

} // namespace
