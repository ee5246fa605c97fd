#pragma once

#include "data/Recordset.h"
#include "data/Statement.h"

#include <QStringList>

namespace data {
class Connection;
}

// What the query windows read, without widgets.
namespace queries {

// Runs a query window's statement (built from its declared pieces, every typed value bound) and
// copies all its rows to the client. Throws DbError.
data::Recordset RunSearch(data::Connection& conn, const data::Statement& statement);

// The statement with its rows in `orderBy` order (columns of its result, by name or alias): what
// a printed report runs when the window's own statement leaves the order to the server.
data::Statement OrderedBy(const data::Statement& statement, const QString& orderBy);

// The ids of the active users, in the order the user table returns them: the user filter's list.
QStringList ActiveUserIds(data::Connection& conn);

} // namespace queries
