#include "data/CancellableRun.h"

#include "data/DbError.h"

#include <QScopeGuard>

#include <chrono>
#include <future>

namespace data::detail {

void runWhileWaiting(Connection& conn, const std::function<void()>& call, int quietMs,
                     const Waiting& waiting) {
    conn.armCancel();
    // Declared before the future, so it runs after the future's end has waited for the call.
    const auto disarm = qScopeGuard([&conn] { conn.disarmCancel(); });
    std::future<void> running = std::async(std::launch::async, call);
    bool asked = false;
    bool stopped = false;
    if (running.wait_for(std::chrono::milliseconds(quietMs)) != std::future_status::ready) {
        do {
            const RunPhase phase = conn.commitUnderWay() ? RunPhase::Committing : RunPhase::Running;
            // Asked once: a stop refused while the COMMIT was under way is not tried again
            // later, when it could still catch the unit's bookkeeping or the look-up of a lost
            // commit's outcome.
            if (!waiting(phase) && !asked) {
                asked = true;
                stopped = conn.cancelRunning();
            }
        } while (running.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready);
    }
    try {
        running.get();
    } catch (const DbError& error) {
        if (stopped && error.unitOutcome() != UnitOutcome::Unknown)
            throw RunCancelled{};
        throw;
    }
}

} // namespace data::detail
