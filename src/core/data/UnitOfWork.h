#pragma once

#include "data/Connection.h"
#include "data/DbError.h"

#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace data {

// How often and how patiently a unit of work is run again.
struct RetryPolicy {
    // Runs in all, the first included.
    int attempts = 5;
    // Pause before the second run; it doubles for each later run, and each pause is drawn at
    // random between half and all of it so that clients that collided do not collide again.
    std::chrono::milliseconds firstPause{25};
};

// Units run again after a conflict or a cut link, in this process since it started (the
// benchmarks report the rate).
long long unitReruns();
// Refused units decided once more with a causal start on a cluster node, likewise.
long long refusalsDecidedAgain();

namespace detail {
void runRetried(Connection& conn, const std::function<void()>& attempt, const RetryPolicy& policy);
}

// Runs one unit of work and runs it again, whole, when running it again is safe and may succeed.
//
// Contract of `work`:
//  - It does all its writes in ONE data::Transaction on `conn`, which it commits at its end;
//    returning without commit() rolls the unit back (a refusal, not a failure).
//  - It may be called several times: each call starts from nothing, reads again what it
//    decides on, and has no effect outside the database before it returns.
//
// A unit that returns without committing (a refusal) on a cluster node is run once more with a
// causal start (Connection::CausalStart::OnRefusal): what it read there may lag behind what the
// other nodes committed, and a refusal commits nothing the cluster would certify. The second
// run's result stands.
//
// It is run again (up to policy.attempts runs in all) when:
//  - the server gave the unit up: deadlock (1213), lock wait timeout (1205), which on a Galera
//    cluster also reports a certification conflict; after a growing, jittered pause;
//  - the link was cut (noticed within kQuickLossMs, as after a server restart) before the unit
//    committed, or Transaction::commit() proved from the unit's token that the lost commit was
//    not stored: once, on a new link, without pause. A link that ran into its read or write
//    timeout is not reopened here (the driver's log-in has no limit against a frozen server).
//
// Anything else, and the last failure, is thrown as the DbError it was. Its unitOutcome() then
// says NotSaved (nothing of the unit is stored) or Unknown (the reply to COMMIT was lost and the
// server could not be asked; only then may the unit be stored after all). A unit that returned
// is stored, even when the link was lost while it committed.
template <typename Work>
auto runUnitOfWork(Connection& conn, Work&& work, const RetryPolicy& policy = {})
    -> std::invoke_result_t<Work&> {
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
        detail::runRetried(
            conn, [&work] { work(); }, policy);
    } else {
        std::optional<Result> result;
        detail::runRetried(
            conn, [&work, &result] { result.emplace(work()); }, policy);
        return std::move(*result);
    }
}

// The usual small unit: `work` runs inside a Transaction that is committed when it returns.
template <typename Work>
auto runInTransaction(Connection& conn, Work&& work, const RetryPolicy& policy = {})
    -> std::invoke_result_t<Work&> {
    return runUnitOfWork(
        conn,
        [&conn, &work] {
            Transaction transaction(conn);
            if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
                work();
                transaction.commit();
            } else {
                auto result = work();
                transaction.commit();
                return result;
            }
        },
        policy);
}

} // namespace data
