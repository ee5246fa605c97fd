#include "currency/CurrencyWindows.h"
#include "currency/FrmSettingRate.h"
#include "ui/WorkWindows.h"

#include <QWidget>

#include <memory>

namespace currency {

// The windows of this subsystem, built and loaded by name.
QWidget* createWindow(const ui::WindowRequest& request, core::Session& session) {
    if (request.kind == QLatin1String("FrmSettingRate")) {
        // A load that throws takes its half-built window along, and so does one that failed.
        auto window = std::make_unique<currency::FrmSettingRate>(session);
        if (!window->Form_Load())
            return nullptr;
        return window.release();
    }
    return nullptr;
}

} // namespace currency
