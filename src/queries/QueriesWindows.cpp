#include "queries/QueriesWindows.h"

#include "queries/FrmPtSchListMH.h"
#include "queries/FrmSchInfoINa.h"

#include <QWidget>

namespace queries {

// The windows of this subsystem, built and loaded by name.
QWidget* createWindow(const QString& windowName) {
    queries::QueryForm* window = nullptr;
    if (windowName == QLatin1String("FrmPtSchListMH"))
        window = new queries::FrmPtSchListMH;
    else if (windowName == QLatin1String("FrmSchInfoINa"))
        window = new queries::FrmSchInfoINa;
    if (window)
        window->Form_Load();
    return window;
}

} // namespace queries
