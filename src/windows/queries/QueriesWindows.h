#pragma once

#include <QString>

class QWidget;

namespace queries {

// Builds and loads this subsystem's window of that kind; null for kinds it does not know.
QWidget* createWindow(const QString& kind);

} // namespace queries
