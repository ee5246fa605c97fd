#pragma once

#include <QStringList>

namespace core {
class Session;
}

namespace queries {

// A text the query windows' shared design carries (filter check boxes, the action frame and
// options, column captions, the result count, the search's busy text), named by its simplified
// Chinese design text: the text of its row in the text table in the session's language, or the
// design text itself when the text has no row.
QString queryText(const core::Session& session, const QString& design);

// The caption array shared by the movement list and the stock status window (16 slots): the
// grid's column captions and the export's header row. Its printed reports read it too.
QStringList& ColumnCaptions();

// The money list's caption array (12 slots, 0 to 7 used) and the money totals' (6 slots).
QStringList& MoneyListCaptions();
QStringList& MoneyTotalCaptions();

// The stock status captions in ColumnCaptions slots 0 to 5, written at every call (the movement
// list writes the same slots). Slots 6 to 8 name the staff, model and maker columns the grid
// hides but the export writes, in the current language.
void SetBalanceCaptions(const core::Session& session);
// Fill the money arrays the first time they are needed; the language command clears their
// filled marks, so the next use fills them again.
void SetMoneyListCaptions(const core::Session& session);
void SetMoneyTotalCaptions(const core::Session& session);

} // namespace queries
