#include "users/UsersWindows.h"
#include "users/FrmChgPwd.h"
#include "users/FrmUserRight.h"
#include "users/frmAddUser.h"

#include <QWidget>

#include <memory>

namespace users {

namespace {

// A load that throws takes its half-built window along.
template <typename Window> QWidget* Load() {
    auto window = std::make_unique<Window>();
    window->Form_Load();
    return window.release();
}

} // namespace

// The windows of this subsystem, built and loaded by name.
QWidget* createWindow(const QString& windowName) {
    if (windowName == QLatin1String("FrmUserRight"))
        return Load<users::FrmUserRight>();
    if (windowName == QLatin1String("frmAddUser"))
        return Load<users::frmAddUser>();
    if (windowName == QLatin1String("FrmChgPwd"))
        return Load<users::FrmChgPwd>();
    return nullptr;
}

} // namespace users
