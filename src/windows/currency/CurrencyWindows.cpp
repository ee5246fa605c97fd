#include "currency/CurrencyWindows.h"
#include "currency/FrmSettingRate.h"

#include <QVariant>
#include <QWidget>

#include <memory>

namespace currency {

// The windows of this subsystem, built and loaded by name.
QWidget* createWindow(const QString& windowName) {
    if (windowName == QLatin1String("FrmSettingRate")) {
        // A load that throws takes its half-built window along.
        auto window = std::make_unique<currency::FrmSettingRate>();
        if (!window->Form_Load())
            window->setProperty("closedWhileLoading", true);
        return window.release();
    }
    return nullptr;
}

} // namespace currency
