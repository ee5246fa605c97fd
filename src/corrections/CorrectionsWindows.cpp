#include "corrections/CorrectionsWindows.h"

#include <QWidget>

namespace corrections {

// The windows of this subsystem, built and loaded by name.
QWidget* createWindow(const QString& windowName) {
    Q_UNUSED(windowName)
    return nullptr;
}

} // namespace corrections
