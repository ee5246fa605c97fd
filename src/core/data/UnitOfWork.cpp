#include "data/UnitOfWork.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <atomic>
#include <thread>

namespace data {

namespace {
std::atomic<long long> reruns{0};
std::atomic<long long> causalReruns{0};
} // namespace

long long unitReruns() {
    return reruns.load();
}

long long refusalsDecidedAgain() {
    return causalReruns.load();
}

namespace detail {

namespace {

void pauseBeforeRun(int run, const RetryPolicy& policy) {
    const qint64 full = policy.firstPause.count() << std::min(run - 2, 10);
    const qint64 drawn = full / 2 + QRandomGenerator::global()->bounded(full / 2 + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(drawn));
}

// Keeps the runs of one unit causal from the moment it refused, and no longer.
class CausalRuns {
public:
    explicit CausalRuns(Connection& conn)
        : m_conn(conn) {}
    ~CausalRuns() { m_conn.setCausalOnce(false); }
    CausalRuns(const CausalRuns&) = delete;
    CausalRuns& operator=(const CausalRuns&) = delete;
    // A refusal read on a cluster node that may lag behind: decide once more on a caught-up one.
    bool decideAgain() {
        if (m_causal || !m_conn.unitRefused() || m_conn.causalUnitStart() ||
            !m_conn.isClusterNode() || m_conn.causalStart() != Connection::CausalStart::OnRefusal)
            return false;
        m_causal = true;
        m_conn.setCausalOnce(true);
        return true;
    }

private:
    Connection& m_conn;
    bool m_causal = false;
};

} // namespace

void runRetried(Connection& conn, const std::function<void()>& attempt, const RetryPolicy& policy) {
    bool linkRenewed = false;
    CausalRuns causal(conn);
    for (int run = 1;; ++run) {
        QElapsedTimer timer;
        timer.start();
        try {
            conn.setUnitRefused(false);
            attempt();
            if (causal.decideAgain()) {
                ++causalReruns;
                --run;
                continue;
            }
            return;
        } catch (DbError& error) {
            // The unit's Transaction has rolled back (or the server has) by the time it gets here.
            if (error.unitOutcome() == UnitOutcome::Unknown)
                throw;
            error.setUnitOutcome(UnitOutcome::NotSaved);
            const bool lastRun = run >= policy.attempts;
            if (!lastRun &&
                (error.isTriggerUnreadable() || (error.isTableMissing() && conn.isClusterNode()))) {
                conn.reopenTriggerTables();
                pauseBeforeRun(run + 1, policy);
                ++reruns;
                continue;
            }
            if (!lastRun && error.isConflict()) {
                pauseBeforeRun(run + 1, policy);
                ++reruns;
                continue;
            }
            // A new link is tried once, and only for a link that was cut rather than timed out:
            // a server that stays away or froze is reported, not waited for.
            if (!lastRun && error.isConnectionLost() && !linkRenewed &&
                timer.elapsed() < kQuickLossMs) {
                linkRenewed = true;
                if (!conn.inTransaction()) {
                    ++reruns;
                    continue;
                }
            }
            throw;
        }
    }
}

} // namespace detail

} // namespace data
