#include "queries/QueriesWindows.h"

#include "queries/FrmPtSchListMH.h"
#include "queries/FrmSchInfoINa.h"

#include <QWidget>

#include <memory>

namespace queries {

// The windows of this subsystem, built and loaded by name.
QWidget* createWindow(const QString& windowName) {
    std::unique_ptr<queries::QueryForm> window;
    if (windowName == QLatin1String("FrmPtSchListMH"))
        window = std::make_unique<queries::FrmPtSchListMH>();
    else if (windowName == QLatin1String("FrmSchInfoINa"))
        window = std::make_unique<queries::FrmSchInfoINa>();
    // A load that throws takes its half-built window along.
    if (window)
        window->Form_Load();
    return window.release();
}

} // namespace queries
