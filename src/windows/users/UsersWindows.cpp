#include "users/UsersWindows.h"
#include "ui/WorkWindows.h"
#include "users/FrmChgPwd.h"
#include "users/FrmUserRight.h"
#include "users/frmAddUser.h"

#include <QWidget>

#include <memory>
#include <type_traits>

namespace users {

namespace {

// A load that throws takes its half-built window along; one that closed itself is gone.
template <typename Window, typename... Args> QWidget* Load(Args&&... args) {
    auto window = std::make_unique<Window>(std::forward<Args>(args)...);
    if constexpr (std::is_same_v<decltype(window->Form_Load()), bool>) {
        if (!window->Form_Load())
            return nullptr;
    } else {
        window->Form_Load();
    }
    return window.release();
}

} // namespace

// The windows of this subsystem, built and loaded by name.
QWidget* createWindow(const ui::WindowRequest& request, core::Session& session) {
    const QString& windowName = request.kind;
    if (windowName == QLatin1String("FrmUserRight"))
        return Load<users::FrmUserRight>(session);
    if (windowName == QLatin1String("frmAddUser"))
        return Load<users::frmAddUser>(session);
    if (windowName == QLatin1String("FrmChgPwd"))
        return Load<users::FrmChgPwd>(session, request.pwdUserId);
    return nullptr;
}

} // namespace users
