#include "queries/QueryRules.h"

#include "data/Connection.h"
#include "data/DbError.h"

#include <chrono>
#include <future>

namespace queries {

data::Recordset RunSearch(data::Connection& conn, const data::Statement& statement) {
    return conn.query(statement);
}

data::Statement OrderedBy(const data::Statement& statement, const QString& orderBy) {
    // Wrapped rather than appended: the statement may end in a GROUP BY, and its result's
    // aliases are the names the order speaks of.
    return data::Statement(QStringLiteral("select * from (") + statement.sql() +
                               QStringLiteral(") as listed order by ") + orderBy,
                           statement.params());
}

data::Recordset RunSearchCancellable(data::Connection& conn, const data::Statement& statement,
                                     int quietMs, const std::function<bool()>& waiting) {
    const qint64 session = conn.serverThreadId();
    std::future<data::Recordset> running =
        std::async(std::launch::async, [&conn, statement] { return conn.query(statement); });
    if (running.wait_for(std::chrono::milliseconds(quietMs)) == std::future_status::ready)
        return running.get();
    bool cancelled = false;
    while (running.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (!cancelled && !waiting()) {
            cancelled = true;
            try {
                conn.cancelQuery(session);
            } catch (const data::DbError&) {
                // Could not reach the server a second time: the statement runs to its end.
            }
        }
    }
    if (!cancelled)
        return running.get();
    try {
        running.get();
    } catch (const data::DbError&) {
        // The interrupted statement's own error: the search was stopped as asked.
    }
    throw SearchCancelled{};
}

QStringList ActiveUserIds(data::Connection& conn) {
    const data::Recordset users = conn.query(
        data::Statement(QStringLiteral("select user_id,user_name from tb_user where status='Y' ")));
    QStringList ids;
    ids.reserve(users.recordCount());
    for (int row = 0; row < users.recordCount(); ++row)
        ids << users.displayText(row, 0);
    return ids;
}

} // namespace queries
