#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace data {
class Recordset;
}

namespace queries {

// Writes the rows of the recordset's current view into a new .xlsx workbook in a fresh
// temporary folder and opens it with the desktop's spreadsheet application: one sheet named
// `sheetName`, row 1 the trimmed captions (slot i for field i, hidden fields included), the data
// from row 2 with numbers and dates typed. True when the workbook was written and opened. Fewer
// than one row does nothing; a failure shows its description with the stop icon; cancelling
// the progress of a long export shows nothing.
bool ExportToExcel(QWidget* window, const data::Recordset& rows, const QStringList& captions,
                   const QString& sheetName);

} // namespace queries
