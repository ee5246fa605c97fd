/*
 * Maps a window kind to the query window class that serves it, builds that window with the
 * request's data, runs its load step and hands back the raw widget.
 */
#include "queries/QueriesWindows.h"

#include "queries/FrmAuditSch.h"
#include "queries/FrmLedgerCheck.h"
#include "queries/FrmMoneySchListMH.h"
#include "queries/FrmMoneySchTotalMH.h"
#include "queries/FrmPtSchListMH.h"
#include "queries/FrmPtSchTotalMH.h"
#include "queries/FrmSchInfoINa.h"
#include "queries/FrmStkStaknnf.h"
#include "ui/WorkWindows.h"

#include <QWidget>

#include <memory>

namespace queries {

// The windows of this subsystem, built and loaded by name.
QWidget* createWindow(const ui::WindowRequest& request, core::Session& session) {
    const QString& windowName = request.kind;
    // Ownership stays here until the load succeeds. Only the movement list and the catalogue take
    // extra request fields: the list mode and the pick caller.
    std::unique_ptr<queries::QueryForm> window;
    if (windowName == QLatin1String("FrmPtSchListMH"))
        window = std::make_unique<queries::FrmPtSchListMH>(session, request.listMode);
    else if (windowName == QLatin1String("FrmSchInfoINa"))
        window = std::make_unique<queries::FrmSchInfoINa>(session, request.pickCaller);
    else if (windowName == QLatin1String("FrmStkStaknnf"))
        window = std::make_unique<queries::FrmStkStaknnf>(session);
    else if (windowName == QLatin1String("FrmPtSchTotalMH"))
        window = std::make_unique<queries::FrmPtSchTotalMH>(session);
    else if (windowName == QLatin1String("FrmMoneySchListMH"))
        window = std::make_unique<queries::FrmMoneySchListMH>(session);
    else if (windowName == QLatin1String("FrmMoneySchTotalMH"))
        window = std::make_unique<queries::FrmMoneySchTotalMH>(session);
    else if (windowName == QLatin1String("FrmLedgerCheck"))
        window = std::make_unique<queries::FrmLedgerCheck>(session);
    else if (windowName == QLatin1String("FrmAuditSch"))
        window = std::make_unique<queries::FrmAuditSch>(session);
    // A load that throws takes its half-built window along.
    if (window)
        window->Form_Load();
    // An unknown kind leaves the pointer empty, so null comes back; otherwise the caller owns the
    // window.
    return window.release();
}

} // namespace queries
