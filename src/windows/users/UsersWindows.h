#pragma once

#include <QString>

class QWidget;

namespace users {

// Builds and loads this subsystem's window of that kind; null for kinds it does not know.
QWidget* createWindow(const QString& kind);

} // namespace users
