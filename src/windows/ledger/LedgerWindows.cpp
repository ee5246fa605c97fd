/*
 * Builds the ledger subsystem's windows from the kind name in a request. Each known name gets its
 * window constructed with the session, loaded through Form_Load and handed to the caller as a
 * plain QWidget pointer. Only the part-maintenance window also receives the request's part number.
 */
#include "ledger/LedgerWindows.h"
#include "ledger/FrmPtAdjust.h"
#include "ledger/FrmPtBACK.h"
#include "ledger/FrmPtIN.h"
#include "ledger/FrmPtNewIN.h"
#include "ledger/FrmPtOUT.h"
#include "ledger/FrmPtUpdDel.h"
#include "ui/WorkWindows.h"

#include <QWidget>

#include <memory>

namespace ledger {

namespace {

// A load that throws takes its half-built window along.
template <typename Window, typename... Args> QWidget* loaded(Args&&... args) {
    auto window = std::make_unique<Window>(std::forward<Args>(args)...);
    window->Form_Load();
    // Ownership passes to the caller only after Form_Load has returned; until then the unique_ptr
    // deletes the window.
    return window.release();
}

} // namespace

// The windows of this subsystem, built and loaded by name.
QWidget* createWindow(const ui::WindowRequest& request, core::Session& session) {
    const QString& windowName = request.kind;
    if (windowName == QLatin1String("FrmPtNewIN"))
        return loaded<ledger::FrmPtNewIN>(session);
    if (windowName == QLatin1String("FrmPtIN"))
        return loaded<ledger::FrmPtIN>(session);
    if (windowName == QLatin1String("FrmPtOUT"))
        return loaded<ledger::FrmPtOUT>(session);
    if (windowName == QLatin1String("FrmPtBACK"))
        return loaded<ledger::FrmPtBACK>(session);
    if (windowName == QLatin1String("FrmPtAdjust"))
        return loaded<ledger::FrmPtAdjust>(session);
    if (windowName == QLatin1String("FrmPtUpdDel"))
        return loaded<ledger::FrmPtUpdDel>(session, request.partNo);
    // An unknown name yields nullptr, which the caller must check.
    return nullptr;
}

} // namespace ledger
