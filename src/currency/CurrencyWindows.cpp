#include "currency/CurrencyWindows.h"
#include "currency/FrmSettingRate.h"

#include <QVariant>
#include <QWidget>

namespace currency {

// The windows of this subsystem, built and loaded by name.
QWidget* createWindow(const QString& windowName) {
    if (windowName == QLatin1String("FrmSettingRate")) {
        auto* window = new currency::FrmSettingRate;
        if (!window->Form_Load())
            window->setProperty("closedWhileLoading", true);
        return window;
    }
    return nullptr;
}

} // namespace currency
