#pragma once

#include <QString>

class QWidget;

namespace core {
class Session;
}
namespace ui {
struct WindowRequest;
}

namespace currency {

// Builds and loads this subsystem's window of the request's kind for the session; null for kinds
// it does not know and for a window that closed itself while loading.
QWidget* createWindow(const ui::WindowRequest& request, core::Session& session);

} // namespace currency
