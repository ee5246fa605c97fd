#pragma once

#include "data/Recordset.h"

#include <QString>

namespace data {
class Connection;
}

namespace core {

// The message rows of the text table (id above 280) in all three languages: read once at start-up
// and looked up by number from then on, whichever language the clerk switches to.
data::Recordset messageTexts(data::Connection& conn);

// The caption rows of one window: every row of `table` whose `windowColumn` holds the window's
// name. The table and column names are the client's own constants; the window name is bound.
data::Recordset captionRows(data::Connection& conn, const QString& table,
                            const QString& windowColumn, const QString& windowName);

} // namespace core
