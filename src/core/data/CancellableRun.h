#pragma once

#include "data/Connection.h"

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace data {

// Thrown by runCancellable when the call was stopped on request and nothing of it is stored.
struct RunCancelled {};

// Where the call is when the waiting side looks.
enum class RunPhase {
    Running,    // a stop may still be asked for
    Committing, // the unit's COMMIT is under way: a stop is refused, its outcome must stay certain
};

// The waiting side: called on the waiting thread about every 20 ms once the call has run for a
// while (it keeps a busy indicator alive); false asks to stop the call. Only the first false
// counts.
using Waiting = std::function<bool(RunPhase)>;

namespace detail {
void runWhileWaiting(Connection& conn, const std::function<void()>& call, int quietMs,
                     const Waiting& waiting);
}

// Runs `call` on a worker thread while the calling thread waits, so that a call that waits on
// the server (a locked row, a long search) can be stopped. Nothing else may use `conn`
// meanwhile, and `call` may use nothing but `conn` and what it was given.
//
// After `quietMs` without an end, `waiting` is called. When it asks to stop, the statement
// running on the server is interrupted and no transaction of `conn` begins or commits any more,
// so a unit of work run by runUnitOfWork is neither run again nor committed. A stop asked for
// while the unit's COMMIT is under way is refused: the call goes on to its end.
//
// Returns what `call` returned: a call that ended on its own stands, stop or not. A call that
// failed after a stop throws RunCancelled, unless its outcome is unknown (the reply to COMMIT
// was lost), which is thrown as the DbError it is. Without a stop, failures pass through.
template <typename Call>
auto runCancellable(Connection& conn, Call&& call, int quietMs, const Waiting& waiting)
    -> std::invoke_result_t<Call&> {
    using Result = std::invoke_result_t<Call&>;
    if constexpr (std::is_void_v<Result>) {
        detail::runWhileWaiting(
            conn, [&call] { call(); }, quietMs, waiting);
    } else {
        std::optional<Result> result;
        detail::runWhileWaiting(
            conn, [&call, &result] { result.emplace(call()); }, quietMs, waiting);
        return std::move(*result);
    }
}

} // namespace data
