/*
 * Maps window kinds to the four correction windows, and actions back to their kinds. createWindow
 * compares the request's kind with each window's object name, builds that window on the session,
 * runs its Form_Load and hands ownership to the caller. windowOfAction returns the same names, so
 * its result can be fed back in as a kind.
 */
#include "corrections/CorrectionsWindows.h"
#include "corrections/FrmPtAdjustEditDel.h"
#include "corrections/FrmPtBackEditDel.h"
#include "corrections/FrmPtINEditDel.h"
#include "corrections/FrmPtOutEditDel.h"
#include "ui/WorkWindows.h"

#include <QWidget>

#include <memory>

namespace corrections {

namespace {

// A load that throws takes its half-built window along.
template <typename Window> QWidget* loaded(core::Session& session) {
    // The unique_ptr owns the window until Form_Load returns; release then gives it to the caller
    // with no parent set.
    auto window = std::make_unique<Window>(session);
    window->Form_Load();
    return window.release();
}

} // namespace

// The windows of this subsystem, built and loaded by name.
QWidget* createWindow(const ui::WindowRequest& request, core::Session& session) {
    const QString& windowName = request.kind;
    if (windowName == QLatin1String("FrmPtINEditDel"))
        return loaded<FrmPtINEditDel>(session);
    if (windowName == QLatin1String("FrmPtOutEditDel"))
        return loaded<FrmPtOutEditDel>(session);
    if (windowName == QLatin1String("FrmPtBackEditDel"))
        return loaded<FrmPtBackEditDel>(session);
    if (windowName == QLatin1String("FrmPtAdjustEditDel"))
        return loaded<FrmPtAdjustEditDel>(session);
    return nullptr;
}

// The correction window of an action.
QString windowOfAction(Action action) {
    switch (action) {
    case Action::StockIn:
        return QStringLiteral("FrmPtINEditDel");
    case Action::StockOut:
        return QStringLiteral("FrmPtOutEditDel");
    case Action::Return:
        return QStringLiteral("FrmPtBackEditDel");
    case Action::Adjust:
        return QStringLiteral("FrmPtAdjustEditDel");
    }
    // Reached only for a value outside the four enumerators; the empty kind matches no branch of
    // createWindow.
    return QString();
}

} // namespace corrections
