/*
 * Counts rows below safety stock with one scalar query and stores the result as a flag in the
 * shared app state. It then asks the main window to update its warning, but only if that window
 * already exists.
 */
#include "app/SafetyStock.h"

#include "app/AppState.h"
#include "app/MdiFrmMain.h"
#include "data/Connection.h"

namespace app {

qint64 CountBelowSafety(data::Connection& connection)
{
    return connection.scalar(data::Statement(QString::fromLatin1(kBelowSafetyCountSql)))
        .toLongLong();
}

void RefreshSafetyWarning()
{
    AppState& s = state();
    s.sqlText = QString::fromLatin1(kBelowSafetyCountSql);
    // Any count of 1 or more sets the flag; a null scalar converts to 0 and clears it.
    s.belowSafety = CountBelowSafety(db()) >= 1;
    if (MdiFrmMain* main = ExistingMainWindow())
        main->setInterval();
}

} // namespace app
