#pragma once

#include <QString>

class QWidget;

namespace currency {

// Builds and loads this subsystem's window of that kind; null for kinds it does not know.
QWidget* createWindow(const QString& kind);

} // namespace currency
