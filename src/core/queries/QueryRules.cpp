#include "queries/QueryRules.h"

#include "data/Connection.h"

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
