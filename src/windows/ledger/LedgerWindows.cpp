#include "ledger/LedgerWindows.h"
#include "ledger/FrmPtAdjust.h"
#include "ledger/FrmPtBACK.h"
#include "ledger/FrmPtIN.h"
#include "ledger/FrmPtNewIN.h"
#include "ledger/FrmPtOUT.h"
#include "ledger/FrmPtUpdDel.h"

#include <QWidget>

#include <memory>

namespace ledger {

namespace {

// A load that throws takes its half-built window along.
template <typename Window> QWidget* loaded() {
    auto window = std::make_unique<Window>();
    window->Form_Load();
    return window.release();
}

} // namespace

// The windows of this subsystem, built and loaded by name.
QWidget* createWindow(const QString& windowName) {
    if (windowName == QLatin1String("FrmPtNewIN"))
        return loaded<ledger::FrmPtNewIN>();
    if (windowName == QLatin1String("FrmPtIN"))
        return loaded<ledger::FrmPtIN>();
    if (windowName == QLatin1String("FrmPtOUT"))
        return loaded<ledger::FrmPtOUT>();
    if (windowName == QLatin1String("FrmPtBACK"))
        return loaded<ledger::FrmPtBACK>();
    if (windowName == QLatin1String("FrmPtAdjust"))
        return loaded<ledger::FrmPtAdjust>();
    if (windowName == QLatin1String("FrmPtUpdDel"))
        return loaded<ledger::FrmPtUpdDel>();
    return nullptr;
}

} // namespace ledger
