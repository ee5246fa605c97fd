#pragma once

#include <QStringList>

namespace queries {

// The caption array shared by the movement list and the stock status window (16 slots): the
// grid's column captions and the export's header row. Its printed reports read it too.
QStringList& ColumnCaptions();

} // namespace queries
