// Clerks of several stores on a three-node cluster: postings, corrections and deletions on the
// same parts from every node, first postings of a new part racing on several nodes, and a node
// killed in the middle of a burst. Afterwards every node holds the same sound ledger and every
// clerk was told what the ledger holds. Ids of one part must rise with commit order: the chains
// are checked in id order, so a row committed later under a smaller id would break them.
#include "CoreSupport.h"

#include "corrections/Corrections.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Recordset.h"
#include "data/WriteLocks.h"
#include "ledger/Posting.h"
#include "users/UserRules.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>
#include <mutex>
#include <random>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace {

using data::Statement;
using ledger::Action;
using Kind = corrections::Outcome::Kind;

constexpr int kNodes = 3;

bool clusterRunning() {
    return !qEnvironmentVariable("KORVANE_CLUSTER_SCRIPT").isEmpty();
}

QString nodeConnectionString(int node) {
    return data::Connection::connectionString(
        QStringLiteral("zuvado%1").arg(node), QStringLiteral("127.0.0.1"),
        qEnvironmentVariable("KORVANE_CLUSTER_UID"), qEnvironmentVariable("KORVANE_CLUSTER_PWD"));
}

// Administrative SQL on one node, as the operating-system user over the node's socket.
QString nodeAdminSql(int node, const QString& sql) {
    QProcess process;
    process.start(QStringLiteral("mariadb"),
                  {QStringLiteral("--no-defaults"),
                   QStringLiteral("--socket=%1/n%2/mysql.sock")
                       .arg(qEnvironmentVariable("KORVANE_CLUSTER_DIR"))
                       .arg(node),
                   QStringLiteral("-u") + testsupport::serverOwner(), QStringLiteral("-N"),
                   QStringLiteral("-B"), QStringLiteral("-e"), sql});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The clerks of these tests: one user, an administrator (who may post adjustments and confirm a
// balance below zero), signed in on every node to his own account, so that the server's rules
// and audit run as they run for a store's clerks. His account is made once on node 1; the cluster
// carries it to the others.
QString clerkConnectionString(int node) {
    static const QString password = QStringLiteral("cluster-clerk-pw");
    static const QString account = nodeAdminSql(
        1, QStringLiteral("INSERT INTO zeverave.tb_user (user_id, user_name, status, filler, role) "
                          "VALUES ('clerk', 'clerk', 'Y', 'admin', 1) ON DUPLICATE KEY UPDATE "
                          "role = 1, status = 'Y'; CALL zeverave.korvane_set_password('clerk', "
                          "'%1'); SELECT db_account FROM zeverave.tb_user WHERE user_id = 'clerk'")
               .arg(password));
    return data::Connection::connectionString(QStringLiteral("zuvado%1").arg(node),
                                              QStringLiteral("127.0.0.1"), account, password);
}

// Opens the clerk's link on a node with his role taken up, as the login does.
void openAsClerk(data::Connection& conn, int node) {
    // A node applies the account a moment after node 1 made it.
    for (int attempt = 1;; ++attempt) {
        try {
            conn.open(clerkConnectionString(node));
            break;
        } catch (const data::DbError&) {
            if (attempt == 50)
                throw;
            QThread::msleep(100);
        }
    }
    conn.setSessionRole(QStringLiteral("korvane_admin"));
}

// scripts/cluster kill|rejoin N on the test command's cluster.
bool clusterCommand(const QString& command, int node) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(qEnvironmentVariable("KORVANE_CLUSTER_SCRIPT"), {command, QString::number(node)});
    return process.waitForFinished(180000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// What a clerk was told about one save.
enum class Told { Saved, Refused, NotSaved, Unknown };

Told toldOf(const data::DbError& error) {
    return error.unitOutcome() == data::UnitOutcome::Unknown ? Told::Unknown : Told::NotSaved;
}

// A read on a node that first waits until the node has applied every write the cluster had
// committed when the read began. The wait fails (1205, or 1047 between views) while the
// membership is changing; the read is tried again then, for at most ten seconds.
data::Recordset causalRead(data::Connection& conn, const QString& sql) {
    for (int attempt = 1;; ++attempt) {
        try {
            conn.execute(Statement(QStringLiteral("set session wsrep_sync_wait=1")));
            data::Recordset rows = conn.query(Statement(sql));
            conn.execute(Statement(QStringLiteral("set session wsrep_sync_wait=0")));
            return rows;
        } catch (const data::DbError& error) {
            const bool membershipChanging =
                error.nativeError() == 1205 || error.nativeError() == 1047;
            if (!membershipChanging || attempt == 50)
                throw;
            QThread::msleep(200);
        }
    }
}

// One node's view of the ledger: rules broken, and a digest of every row to compare nodes.
struct NodeView {
    int badMarks = 0;    // parts without exactly one 'Y' row on their largest id
    int badBalances = 0; // rows whose balance is not the previous one plus their effect
    int rows = 0;
    QString digest;
};

NodeView viewOfNode(int node) {
    data::Connection conn;
    conn.open(nodeConnectionString(node));
    NodeView view;
    view.badMarks =
        causalRead(conn, QStringLiteral("select count(*) from (select part_no from tb_store "
                                        "group by part_no having sum(isbalance='Y')<>1 or "
                                        "max(id)<>max(if(isbalance='Y',id,null))) broken"))
            .value(0, 0)
            .toInt();
    view.badBalances =
        causalRead(conn,
                   QStringLiteral("select count(*) from (select balance, sum(if(actions=2,"
                                  "-min_qty,min_qty)) over (partition by part_no order by id) "
                                  "as expected from tb_store) chained where balance<>expected"))
            .value(0, 0)
            .toInt();
    data::Recordset digest =
        causalRead(conn, QStringLiteral("select count(*), coalesce(sum(crc32(concat_ws('|',id,"
                                        "part_no,actions,min_qty,balance,isbalance,menu,aj_rsn)"
                                        ")),0) from tb_store"));
    view.rows = digest.value(0, 0).toInt();
    view.digest = digest.displayText(0, 1);
    return view;
}

// Every node sound and all of them alike; the rows of node 1.
int expectSoundAndAlikeOnEveryNode() {
    const NodeView first = viewOfNode(1);
    for (int node = 1; node <= kNodes; ++node) {
        const NodeView view = node == 1 ? first : viewOfNode(node);
        EXPECT_EQ(view.badMarks, 0) << "node " << node;
        EXPECT_EQ(view.badBalances, 0) << "node " << node;
        EXPECT_EQ(view.rows, first.rows) << "node " << node;
        EXPECT_EQ(view.digest, first.digest) << "node " << node;
    }
    return first.rows;
}

// How many rows carry each reference (stock-ins and -outs) or reason (adjustments).
QHash<QString, int> rowsByReference() {
    data::Connection conn;
    conn.open(nodeConnectionString(1));
    data::Recordset rows =
        causalRead(conn, QStringLiteral("select if(actions=4,aj_rsn,menu) from tb_store"));
    QHash<QString, int> counts;
    for (int row = 0; row < rows.recordCount(); ++row)
        ++counts[rows.displayText(row, 0)];
    return counts;
}

ledger::Posting postingOf(Action action, const QString& part, int quantity, const QString& tag) {
    ledger::Posting posting;
    posting.action = action;
    posting.partNo = part;
    posting.quantity = *core::Quantity::of(quantity);
    posting.userId = QStringLiteral("clerk");
    posting.reference = tag;
    posting.reason = tag;
    // An administrator's posting: a balance below zero, where a case leads to one, stands.
    posting.negative = {true, core::Role::Admin};
    if (action == Action::StockIn) {
        posting.currency = QStringLiteral("人民币");
        posting.rate = *core::Money::parse(QStringLiteral("1"), 6);
        posting.price = *core::Money::parse(QStringLiteral("2"), 4);
        posting.localPrice = *core::Money::parse(QStringLiteral("2"));
        posting.localMoney = *posting.localPrice.times(posting.quantity);
    }
    return posting;
}

Told post(data::Connection& conn, const ledger::Posting& posting) {
    try {
        return ledger::postMovement(conn, posting).outcome == ledger::PostResult::Outcome::Posted
                   ? Told::Saved
                   : Told::Refused;
    } catch (const data::DbError& error) {
        return toldOf(error);
    }
}

// What the clerks were told, gathered from every client.
struct Outcomes {
    std::mutex lock;
    QHash<QString, Told> postings;        // by reference
    QSet<QString> deletedReferences;      // rows whose deletion was reported done
    std::atomic<int> conflictsGivenUp{0}; // saves refused after every retry
    std::atomic<int> edited{0};

    void told(const QString& reference, Told outcome) {
        const std::lock_guard<std::mutex> guard(lock);
        postings.insert(reference, outcome);
    }
};

// Told saved ⇔ the row is there (unless a deletion reported done took it); told not saved or
// refused ⇔ no row. Unknown outcomes may be either.
void expectToldMatchesTheLedger(const Outcomes& outcomes) {
    const QHash<QString, int> stored = rowsByReference();
    for (auto it = outcomes.postings.cbegin(); it != outcomes.postings.cend(); ++it) {
        const int rows = stored.value(it.key());
        switch (it.value()) {
        case Told::Saved:
            EXPECT_EQ(rows, outcomes.deletedReferences.contains(it.key()) ? 0 : 1)
                << it.key().toStdString();
            break;
        case Told::Refused:
        case Told::NotSaved:
            EXPECT_EQ(rows, 0) << it.key().toStdString();
            break;
        case Told::Unknown:
            EXPECT_LE(rows, 1) << it.key().toStdString();
            break;
        }
    }
}

void addPart(data::Connection& conn, const QString& partNo) {
    ledger::NewPart part;
    part.partNo = partNo;
    part.partName = QStringLiteral("集群零件");
    part.location = QStringLiteral("A-01");
    part.userId = QStringLiteral("admin");
    ledger::insertPart(conn, part);
}

void registerOnNode1(const QStringList& parts) {
    data::Connection conn;
    conn.open(nodeConnectionString(1));
    for (const QString& part : parts)
        addPart(conn, part);
}

// Waits until a node sees a part registered on another.
bool waitUntilVisible(data::Connection& conn, const QString& partNo) {
    for (int i = 0; i < 500; ++i) {
        if (conn.scalar(Statement::of(
                            QStringLiteral("select count(*) from tb_part where part_no=?"), partNo))
                .toInt() == 1)
            return true;
        QThread::msleep(10);
    }
    return false;
}

QString nodeStatus(int node, const QString& variable) {
    return nodeAdminSql(node, QStringLiteral("show global status like '%1'").arg(variable))
        .section(QLatin1Char('\t'), 1);
}

// One node's membership as "view size state ready", or empty while it does not answer.
QString membershipOf(int node) {
    return nodeAdminSql(node, QStringLiteral("select group_concat(variable_value order by "
                                             "variable_name separator ' ') from "
                                             "information_schema.global_status where "
                                             "variable_name in ('wsrep_local_state_comment',"
                                             "'wsrep_cluster_size','wsrep_cluster_conf_id',"
                                             "'wsrep_ready')"));
}

// Waits until every node is a synced member of the whole cluster again, in one view that has
// held for two seconds: a node thawed from a pause still reports its old view as whole and
// synced until it notices the others gave it up, and the view change that follows refuses
// statements for a moment.
bool waitForWholeCluster() {
    QString steadyView;
    QElapsedTimer steadyFor;
    for (int i = 0; i < 900; ++i) {
        const QString first = membershipOf(1);
        bool whole = first.endsWith(QLatin1String(" 3 Synced ON"));
        for (int node = 2; node <= kNodes && whole; ++node)
            whole = membershipOf(node) == first;
        if (!whole) {
            steadyView.clear();
        } else if (first != steadyView) {
            steadyView = first;
            steadyFor.start();
        } else if (steadyFor.elapsed() >= 2000) {
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

class ClusterTest : public testsupport::CoreDbTest {
protected:
    void SetUp() override {
        if (!clusterRunning())
            GTEST_SKIP() << "no cluster: the test command starts one where galera-4 is installed";
        CoreDbTest::SetUp();
        // A node an earlier test left down comes back first.
        for (int node = 1; node <= kNodes; ++node)
            ASSERT_TRUE(clusterCommand(QStringLiteral("rejoin"), node));
        ASSERT_TRUE(waitForWholeCluster());
        // An earlier test's conflicts can leave a node holding a table with a trigger it failed
        // to read (a server fault the program's units of work get past by reopening the tables
        // and running again); the fixtures' own statements start on freshly opened tables.
        for (int node = 1; node <= kNodes; ++node)
            nodeAdminSql(node, QStringLiteral("FLUSH LOCAL TABLES"));
        data::Connection conn;
        conn.open(nodeConnectionString(1));
        conn.execute(Statement(QStringLiteral("delete from tb_store")));
        conn.execute(Statement(QStringLiteral("delete from tb_part")));
        conn.execute(Statement(QStringLiteral("delete from tb_user where user_id like 'u%'")));
    }

    void TearDown() override {
        if (clusterRunning())
            CoreDbTest::TearDown();
    }
};

// One correction (edit or delete) of a row picked from the part's list, as a clerk would.
// The clerks here are administrators who confirm a balance below zero.
const ledger::NegativeConsent kAdminConsent{true, core::Role::Admin};

void correctARow(data::Connection& conn, std::mt19937& random, const QString& part, bool remove,
                 Outcomes& outcomes) {
    data::Recordset listed = conn.query(Statement::of(
        QStringLiteral("select id,actions,min_qty,menu,aj_rsn from tb_store where part_no=? "
                       "order by id"),
        part));
    if (listed.isEmpty())
        return;
    listed.moveTo(static_cast<int>(random() % listed.recordCount()));
    corrections::HeldPosting held;
    held.postingId = listed.field(QStringLiteral("id")).toInt();
    held.partNo = part;
    held.action = static_cast<Action>(listed.field(QStringLiteral("actions")).toInt());
    held.oldQty = listed.field(QStringLiteral("min_qty")).toInt();
    held.oldRefNo = listed.text(QStringLiteral("menu"));
    held.oldReason = listed.text(QStringLiteral("aj_rsn"));
    try {
        if (remove) {
            if (corrections::deletePosting(conn, held, kAdminConsent).kind == Kind::Done) {
                const std::lock_guard<std::mutex> guard(outcomes.lock);
                outcomes.deletedReferences.insert(held.action == Action::Adjust ? held.oldReason
                                                                                : held.oldRefNo);
            }
            return;
        }
        // The reference and reason stay, so that every row keeps telling whose posting it is.
        corrections::Edit edit;
        edit.newQty = *core::Quantity::of(1 + random() % 9);
        edit.newRefNo = held.oldRefNo;
        edit.reason = held.oldReason;
        edit.negative = kAdminConsent;
        if (corrections::editPosting(conn, held, edit).kind == Kind::Done)
            ++outcomes.edited;
    } catch (const data::DbError& error) {
        EXPECT_TRUE(error.isConflict()) << error.description().toStdString();
        ++outcomes.conflictsGivenUp;
    }
}

TEST_F(ClusterTest, PostingsCorrectionsAndDeletionsFromEveryNodeKeepOneSoundLedger) {
    const QStringList parts{QStringLiteral("G-1"), QStringLiteral("G-2"), QStringLiteral("G-3")};
    registerOnNode1(parts);
    constexpr int kClientsPerNode = 2;
    constexpr int kOpsEach = 120;
    Outcomes outcomes;
    std::vector<std::thread> clients;
    for (int node = 1; node <= kNodes; ++node) {
        for (int c = 0; c < kClientsPerNode; ++c) {
            clients.emplace_back([&, node, c] {
                data::Connection conn;
                openAsClerk(conn, node);
                std::mt19937 random(static_cast<unsigned>(100 * node + c));
                EXPECT_TRUE(waitUntilVisible(conn, parts.last()));
                for (int i = 0; i < kOpsEach; ++i) {
                    const QString part = parts[static_cast<int>(random() % 3)];
                    const unsigned what = random() % 10;
                    if (what >= 5) {
                        correctARow(conn, random, part, what >= 8, outcomes);
                        continue;
                    }
                    const Action action = what < 2   ? Action::StockIn
                                          : what < 4 ? Action::StockOut
                                                     : Action::Adjust;
                    int quantity = 1 + static_cast<int>(random() % 9);
                    if (action == Action::Adjust && random() % 2)
                        quantity = -quantity;
                    const QString tag = QStringLiteral("N%1C%2-%3").arg(node).arg(c).arg(i);
                    outcomes.told(tag, post(conn, postingOf(action, part, quantity, tag)));
                }
            });
        }
    }
    for (std::thread& client : clients)
        client.join();

    int saved = 0;
    for (Told told : std::as_const(outcomes.postings)) {
        saved += told == Told::Saved;
        EXPECT_NE(told, Told::Unknown);
        if (told == Told::NotSaved)
            ++outcomes.conflictsGivenUp;
    }
    std::cout << "three nodes: " << saved << " postings saved, " << outcomes.edited << " edits and "
              << outcomes.deletedReferences.size() << " deletions done, "
              << outcomes.conflictsGivenUp << " saves given up after every retry\n";
    EXPECT_GT(saved, 50);
    EXPECT_GT(outcomes.edited, 5);
    EXPECT_FALSE(outcomes.deletedReferences.isEmpty());
    const int rows = expectSoundAndAlikeOnEveryNode();
    EXPECT_EQ(rows, saved - outcomes.deletedReferences.size());
    expectToldMatchesTheLedger(outcomes);
}

// A new part's first postings, started at the same moment on every node: the cluster certifies
// only one of two first rows that wrote no shared row, so the lock on the part's master row is
// what makes them collide; the loser runs again and builds on the winner's row.
TEST_F(ClusterTest, FirstPostingsOfANewPartRacingOnEveryNodeChainUp) {
    constexpr int kRounds = 12;
    std::vector<std::unique_ptr<data::Connection>> conns;
    for (int node = 1; node <= kNodes; ++node) {
        conns.push_back(std::make_unique<data::Connection>());
        openAsClerk(*conns.back(), node);
    }
    Outcomes outcomes;
    for (int round = 0; round < kRounds; ++round) {
        const QString part = QStringLiteral("F-%1").arg(round);
        addPart(*conns[0], part);
        std::atomic<int> ready{0};
        std::vector<std::thread> racers;
        for (int node = 1; node <= kNodes; ++node) {
            racers.emplace_back([&, node] {
                data::Connection& conn = *conns[static_cast<size_t>(node - 1)];
                EXPECT_TRUE(waitUntilVisible(conn, part));
                ++ready;
                while (ready < kNodes)
                    std::this_thread::yield();
                const QString tag = QStringLiteral("F%1-N%2").arg(round).arg(node);
                outcomes.told(tag, post(conn, postingOf(Action::StockIn, part, node, tag)));
            });
        }
        for (std::thread& racer : racers)
            racer.join();
    }
    int saved = 0;
    for (Told told : std::as_const(outcomes.postings))
        saved += told == Told::Saved;
    EXPECT_EQ(saved, kRounds * kNodes) << "a first posting was given up after every retry";
    EXPECT_EQ(expectSoundAndAlikeOnEveryNode(), saved);
    expectToldMatchesTheLedger(outcomes);
}

// One client's postings in a burst, with when each began and how it ended.
struct Attempt {
    qint64 startedMs = 0;
    Told told = Told::Saved;
    bool unreachable = false; // the failure reads as "the database cannot be reached"
};

TEST_F(ClusterTest, ANodeKilledDuringABurstStopsOnlyItsOwnClientsUntilItReturns) {
    const QStringList parts{QStringLiteral("K-1"), QStringLiteral("K-2")};
    registerOnNode1(parts);
    constexpr int kVictim = 3;
    constexpr int kClientsPerNode = 2;
    std::atomic<bool> stop{false};
    QElapsedTimer clock;
    clock.start();
    Outcomes outcomes;
    std::vector<std::vector<Attempt>> attempts(kNodes * kClientsPerNode);
    std::vector<std::thread> clients;
    for (int node = 1; node <= kNodes; ++node) {
        for (int c = 0; c < kClientsPerNode; ++c) {
            const size_t slot = static_cast<size_t>((node - 1) * kClientsPerNode + c);
            clients.emplace_back([&, node, c, slot] {
                data::Connection conn;
                openAsClerk(conn, node);
                EXPECT_TRUE(waitUntilVisible(conn, parts.last()));
                std::mt19937 random(static_cast<unsigned>(7 * node + c));
                for (int i = 0; !stop; ++i) {
                    const QString tag = QStringLiteral("K%1C%2-%3").arg(node).arg(c).arg(i);
                    const Action action = random() % 3 ? Action::StockIn : Action::StockOut;
                    Attempt attempt;
                    attempt.startedMs = clock.elapsed();
                    try {
                        attempt.told =
                            ledger::postMovement(
                                conn, postingOf(action, parts[static_cast<int>(random() % 2)],
                                                1 + static_cast<int>(random() % 5), tag))
                                        .outcome == ledger::PostResult::Outcome::Posted
                                ? Told::Saved
                                : Told::Refused;
                    } catch (const data::DbError& error) {
                        attempt.told = toldOf(error);
                        attempt.unreachable = error.isConnectionLost() ||
                                              error.unitOutcome() == data::UnitOutcome::Unknown;
                        EXPECT_TRUE(attempt.unreachable || error.isConflict())
                            << "node " << node << ": " << error.description().toStdString();
                    }
                    outcomes.told(tag, attempt.told);
                    attempts[slot].push_back(attempt);
                    QThread::msleep(attempt.told == Told::Saved ? 40 : 250);
                }
            });
        }
    }
    QThread::sleep(2);
    const qint64 killedMs = clock.elapsed();
    ASSERT_TRUE(clusterCommand(QStringLiteral("kill"), kVictim));
    // Long enough for the others to give the dead node up and go on without it.
    QThread::sleep(8);
    const bool rejoined = clusterCommand(QStringLiteral("rejoin"), kVictim);
    const qint64 backMs = clock.elapsed();
    QThread::sleep(3);
    stop = true;
    for (std::thread& client : clients)
        client.join();
    ASSERT_TRUE(rejoined);

    int counts[4] = {};
    for (size_t slot = 0; slot < attempts.size(); ++slot) {
        const int node = static_cast<int>(slot) / kClientsPerNode + 1;
        int savedWhileDown = 0;
        int savedAfterReturn = 0;
        int unreachable = 0;
        for (const Attempt& attempt : attempts[slot]) {
            ++counts[static_cast<int>(attempt.told)];
            unreachable += attempt.unreachable;
            const bool saved = attempt.told == Told::Saved;
            // The cluster evicts the dead node after a few seconds of silence.
            savedWhileDown +=
                saved && attempt.startedMs > killedMs + 8000 && attempt.startedMs < backMs;
            savedAfterReturn += saved && attempt.startedMs > backMs;
        }
        if (node == kVictim) {
            EXPECT_GT(unreachable, 0) << "the dead node's client was never told";
        } else {
            EXPECT_EQ(unreachable, 0) << "node " << node;
            EXPECT_GT(savedWhileDown, 0) << "node " << node << " stopped with the dead one";
        }
        EXPECT_GT(savedAfterReturn, 0) << "node " << node << " after the return";
    }
    std::cout << "burst with node " << kVictim << " killed: saved " << counts[0] << ", refused "
              << counts[1] << ", not saved " << counts[2] << ", unknown " << counts[3]
              << "; node back after " << (backMs - killedMs) << " ms\n";
    const int rows = expectSoundAndAlikeOnEveryNode();
    EXPECT_GE(rows, counts[0]);
    EXPECT_LE(rows, counts[0] + counts[3]);
    expectToldMatchesTheLedger(outcomes);
}

} // namespace

namespace {

pid_t nodePid(int node) {
    QFile pidFile(QStringLiteral("%1/n%2/mysqld.pid")
                      .arg(qEnvironmentVariable("KORVANE_CLUSTER_DIR"))
                      .arg(node));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    return static_cast<pid_t>(pidFile.readAll().trimmed().toLongLong());
}

int rowsWithReferenceOnNode1(const QString& reference) {
    data::Connection conn;
    conn.open(nodeConnectionString(1));
    return causalRead(
               conn, QStringLiteral("select count(*) from tb_store where menu='%1'").arg(reference))
        .value(0, 0)
        .toInt();
}

// A stock-in acknowledged on one node, then at once a stock-out of all of it on another: the
// second node may not have applied the stock-in yet, and a refusal commits nothing that the
// cluster would certify. The unit's first statement waits until the node has caught up.
TEST_F(ClusterTest, AStockOutRightAfterAStockInOnAnotherNodeIsNeverRefusedOnAStaleBalance) {
    registerOnNode1({QStringLiteral("C-1")});
    data::Connection in;
    data::Connection out;
    openAsClerk(in, 1);
    openAsClerk(out, 2);
    ASSERT_TRUE(out.isClusterNode());
    ASSERT_TRUE(waitUntilVisible(out, QStringLiteral("C-1")));
    // Node 2 applies what the others commit in commit order: a large write committed on node 1
    // just before the stock-in keeps node 2 behind for a moment, as a busy node would be.
    nodeAdminSql(1, QStringLiteral("create table if not exists zeverave.test_ballast "
                                   "(id int primary key, pad varchar(200)) engine=innodb"));
    int refused = 0;
    for (int round = 0; round < 8; ++round) {
        const int quantity = 1 + round % 7;
        nodeAdminSql(1, QStringLiteral("delete from zeverave.test_ballast; insert into "
                                       "zeverave.test_ballast select seq, repeat('x',200) "
                                       "from zeverave.seq_1_to_30000"));
        ASSERT_EQ(post(in, postingOf(Action::StockIn, QStringLiteral("C-1"), quantity,
                                     QStringLiteral("I%1").arg(round))),
                  Told::Saved);
        refused += post(out, postingOf(Action::StockOut, QStringLiteral("C-1"), quantity,
                                       QStringLiteral("O%1").arg(round))) != Told::Saved;
    }
    EXPECT_EQ(refused, 0);
    nodeAdminSql(1, QStringLiteral("drop table zeverave.test_ballast"));
    expectSoundAndAlikeOnEveryNode();
}

// A node cut off from the others refuses every statement (1047): the clerk is told the database
// is not available and that nothing was saved, and the node serves again once it is back.
TEST_F(ClusterTest, ANodeOutsideTheMajorityRefusesWithNothingSaved) {
    registerOnNode1({QStringLiteral("Q-1")});
    data::Connection clerk;
    openAsClerk(clerk, 3);
    ASSERT_TRUE(waitUntilVisible(clerk, QStringLiteral("Q-1")));
    nodeAdminSql(3, QStringLiteral("set global wsrep_provider_options='gmcast.isolate=1'"));
    for (int i = 0; i < 300 && nodeStatus(3, QStringLiteral("wsrep_cluster_status")) ==
                                   QLatin1String("Primary");
         ++i)
        QThread::msleep(100);
    try {
        ledger::postMovement(
            clerk, postingOf(Action::StockIn, QStringLiteral("Q-1"), 4, QStringLiteral("Q-in")));
        ADD_FAILURE() << "a node without the majority saved";
    } catch (const data::DbError& error) {
        EXPECT_TRUE(error.isNoQuorum()) << error.description().toStdString();
        EXPECT_EQ(error.unitOutcome(), data::UnitOutcome::NotSaved);
    }
    nodeAdminSql(3, QStringLiteral("set global wsrep_provider_options='gmcast.isolate=0'"));
    ASSERT_TRUE(waitForWholeCluster());
    EXPECT_EQ(rowsWithReferenceOnNode1(QStringLiteral("Q-in")), 0);
    EXPECT_EQ(
        post(clerk, postingOf(Action::StockIn, QStringLiteral("Q-1"), 4, QStringLiteral("Q-in2"))),
        Told::Saved);
}

// The COMMIT reaches a node that is paused a moment later: the others commit the posting and
// give the silent node up; when it thaws it has rolled its own copy back, and may still call
// itself a synced member for a moment. The clerk must never hear "not saved" for a posting the
// cluster holds. (The pause lands in the right moment only in some tries.)
TEST_F(ClusterTest, ALostCommitOnANodeCutOffWhileCommittingIsNeverCalledNotSavedWrongly) {
    registerOnNode1({QStringLiteral("P-1")});
    const pid_t victim = nodePid(3);
    ASSERT_GT(victim, 0);
    int told[4] = {};
    for (int round = 0; round < 4; ++round) {
        data::Connection clerk;
        openAsClerk(clerk, 3);
        ASSERT_TRUE(waitUntilVisible(clerk, QStringLiteral("P-1")));
        const QString reference = QStringLiteral("P%1").arg(round);
        std::thread pauser;
        clerk.injectBeforeCommit([&pauser, victim, round] {
            pauser = std::thread([victim, round] {
                std::this_thread::sleep_for(std::chrono::microseconds(150 + 100 * round));
                ::kill(victim, SIGSTOP);
                std::this_thread::sleep_for(std::chrono::seconds(8));
                ::kill(victim, SIGCONT);
            });
        });
        const Told outcome =
            post(clerk, postingOf(Action::StockIn, QStringLiteral("P-1"), 2, reference));
        if (pauser.joinable())
            pauser.join();
        ASSERT_TRUE(waitForWholeCluster());
        const int rows = rowsWithReferenceOnNode1(reference);
        ++told[static_cast<int>(outcome)];
        if (outcome == Told::Saved) {
            EXPECT_EQ(rows, 1) << reference.toStdString();
        } else if (outcome == Told::NotSaved) {
            EXPECT_EQ(rows, 0) << reference.toStdString();
        }
    }
    std::cout << "commits cut off: saved " << told[0] << ", not saved " << told[2] << ", unknown "
              << told[3] << "\n";
    expectSoundAndAlikeOnEveryNode();
}

} // namespace

namespace {

// The administrator's own link on a node: users save through the server's routines, which hold
// the caller to his role. His account is made once on node 1; the cluster carries it to all.
std::unique_ptr<data::Connection> adminLinkOnNode(int node) {
    static const QString password = QStringLiteral("cluster-pw");
    static const QString account = nodeAdminSql(
        1, QStringLiteral("CALL zeverave.korvane_set_password('admin','%1'); "
                          "SELECT db_account FROM zeverave.tb_user WHERE user_id='admin'")
               .arg(password));
    auto conn = std::make_unique<data::Connection>();
    conn->open(data::Connection::connectionString(QStringLiteral("zuvado%1").arg(node),
                                                  QStringLiteral("127.0.0.1"), account, password));
    conn->setSessionRole(QStringLiteral("korvane_admin"));
    return conn;
}

// An administrator on node 2 is saving a user (id "ua", name "ub") when one on node 1 saves the
// user whose id is that name and whose name is that id. Node 1 cannot see the unsaved user and
// saves; the two together would make a login ambiguous, so node 2's save must not land: its
// users' lock collides with node 1's, and its unit is run again (and then refused).
TEST_F(ClusterTest, AUserSavedOnOneNodeStopsAClashingSaveUnderWayOnAnother) {
    std::unique_ptr<data::Connection> first = adminLinkOnNode(1);
    data::Connection second;
    second.open(nodeConnectionString(2));
    {
        data::Transaction underWay(second);
        core::lockWrites(second, core::kUsersLock);
        second.execute(Statement(
            QStringLiteral("insert into tb_user(user_id,user_name,status) values('ua','ub','Y')")));

        EXPECT_EQ(users::insertUser(*first, QStringLiteral("ub"), QStringLiteral("ua"), QString(),
                                    QStringLiteral("abc")),
                  users::UserSaveOutcome::Saved);
        try {
            underWay.commit();
            ADD_FAILURE() << "both users were saved";
        } catch (const data::DbError& error) {
            EXPECT_TRUE(error.isConflict()) << error.description().toStdString();
        }
    }
    EXPECT_EQ(users::insertUser(*adminLinkOnNode(2), QStringLiteral("ua"), QStringLiteral("ub"),
                                QString(), QStringLiteral("abc")),
              users::UserSaveOutcome::IdIsOthersName);
}

} // namespace
