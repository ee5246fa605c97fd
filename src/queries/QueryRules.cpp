#include "queries/QueryRules.h"

#include "data/Connection.h"

namespace queries {

data::Recordset RunSearch(data::Connection& conn, const data::Statement& statement) {
    return conn.query(statement);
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
