#pragma once

#include "corrections/Corrections.h"

#include <QString>

class QWidget;

namespace corrections {

// Builds and loads this subsystem's window of that kind; null for kinds it does not know.
QWidget* createWindow(const QString& kind);

// The kind of the correction window of an action.
QString windowOfAction(Action action);

} // namespace corrections
