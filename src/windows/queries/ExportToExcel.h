#pragma once

#include <QString>
#include <QStringList>

class QTableView;
class QWidget;

namespace data {
class Recordset;
}

namespace queries {

// Writes the rows of the recordset's current view into a new .xlsx workbook in a fresh
// temporary folder and opens it with the desktop's spreadsheet application: one sheet named
// `sheetName`, row 1 the trimmed captions (slot i for field i, hidden fields included) frozen
// above the data, the data from row 2 with numbers and dates typed, each column as wide as its
// content. When nothing can open the workbook, the clerk is offered to save it where they
// choose. True when the workbook was written and opened, or saved. Fewer than one row does
// nothing; a failure shows its description with the stop icon; cancelling the progress of a long
// export, or the save, shows nothing.
bool ExportToExcel(QWidget* window, const data::Recordset& rows, const QStringList& captions,
                   const QString& sheetName);

// The export's captions for a grid: the header the grid shows over each column it shows, the
// caption slot over each column it hides.
QStringList exportHeaders(const QTableView& grid, const QStringList& captions);

} // namespace queries
