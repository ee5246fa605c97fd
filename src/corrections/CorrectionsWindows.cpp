#include "app/ChildWindows.h"

#include <QWidget>

namespace app::windows {

// The windows of this subsystem, built and loaded by name.
QWidget* CreateCorrectionsWindow(const QString& windowName) {
    Q_UNUSED(windowName)
    return nullptr;
}

} // namespace app::windows
