#pragma once

#include <QStringList>

namespace queries {

// The caption array shared by the movement list and the stock status window (16 slots): the
// grid's column captions and the export's header row. Its printed reports read it too.
QStringList& ColumnCaptions();

// The money list's caption array (12 slots, 0 to 7 used) and the money totals' (6 slots).
QStringList& MoneyListCaptions();
QStringList& MoneyTotalCaptions();

// The stock status captions in ColumnCaptions slots 0 to 5, written at every call (the movement
// list writes the same slots). Slots 6 to 8 name the staff, model and maker columns the grid
// hides but the export writes, in the current language.
void SetBalanceCaptions(short langIndex);
// Fill the money arrays the first time they are needed; the language command clears their
// filled marks, so the next use fills them again.
void SetMoneyListCaptions();
void SetMoneyTotalCaptions();

} // namespace queries
