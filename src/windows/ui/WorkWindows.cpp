/*
 * Routes the work windows' requests to the installed WorkWindows or, while none is set, to a
 * stand-alone fallback. The fallback can only find visible top-level windows by object name. The
 * free functions build a WindowRequest and forward it. Unloading and reopening close a window
 * through its MDI frame when it has one, and delete it at once.
 */
#include "ui/WorkWindows.h"

#include "ledger/SafetyStock.h"
#include "session/Session.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

// No frame: windows are top-level and nothing can be opened by kind.
class StandAlone final : public WorkWindows {
public:
    // Nothing can be created here: only an already visible window of the kind is returned, or
    // null.
    QWidget* open(const WindowRequest& request) override { return find(request.kind); }
    QWidget* find(const QString& kind) const override {
        const QList<QWidget*> topLevel = QApplication::topLevelWidgets();
        for (QWidget* window : topLevel) {
            if (window->objectName() == kind && window->isVisible())
                return window;
        }
        return nullptr;
    }
    void ledgerChanged(core::Session& session) override {
        // The flag is recomputed from the whole ledger, not from the change just made.
        session.flags.belowSafety = core::anyBelowSafety(session.db());
    }
    void endProgram(core::Session& session, int exitCode) override {
        // The flag is set before the windows close, so it already holds while they do.
        session.flags.programEnded = true;
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows)
            window->close();
        QCoreApplication::exit(exitCode);
    }
    void currentUserChanged() override {}
    // Top-level windows stay where the window system puts them.
    void place(QWidget*, QPoint) override {}
    // No status bar to show it in.
    void showStatus(const QString&) override {}
};

// The fallback used whenever `installed` is null.
StandAlone standAlone;
WorkWindows* installed = nullptr;

QWidget* frameOf(QWidget* window) {
    // In an MDI frame the frame is what must be closed or deleted, not the inner widget.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        return frame;
    return window;
}

} // namespace

WorkWindows& workWindows() {
    return installed ? *installed : standAlone;
}

void setWorkWindows(WorkWindows* implementation) {
    installed = implementation;
}

QWidget* openWorkWindow(const QString& kind) {
    return workWindows().open(WindowRequest{kind});
}

QWidget* openMovementList(short mode) {
    WindowRequest request{QStringLiteral("FrmPtSchListMH")};
    request.listMode = mode;
    return workWindows().open(request);
}

QWidget* pickPartFor(const QString& pickCaller) {
    WindowRequest request{QStringLiteral("FrmSchInfoINa")};
    request.pickCaller = pickCaller;
    // Reopening makes the catalogue take the new pickCaller; open alone would bring forward an
    // open catalogue with its old caller.
    return reopenWorkWindow(request);
}

QWidget* openPartMaintenance(const QString& partNo) {
    WindowRequest request{QStringLiteral("FrmPtUpdDel")};
    request.partNo = partNo;
    return workWindows().open(request);
}

QWidget* openPasswordChange(const std::optional<QString>& pwdUserId) {
    return workWindows().open(WindowRequest(QStringLiteral("FrmChgPwd"), pwdUserId));
}

QWidget* findWorkWindow(const QString& kind) {
    return workWindows().find(kind);
}

bool unloadWorkWindow(const QString& kind) {
    QWidget* open = findWorkWindow(kind);
    if (!open)
        return true;
    // The QPointer becomes null if the frame is deleted while closing, and deleting null does
    // nothing.
    QPointer<QWidget> frame = frameOf(open);
    if (!frame->close())
        return false;
    // Gone now, so a new window is not mistaken for the old one; deleting the frame also drops
    // the deletion its close had queued.
    delete frame.data();
    return true;
}

QWidget* reopenWorkWindow(const QString& kind) {
    return reopenWorkWindow(WindowRequest{kind});
}

QWidget* reopenWorkWindow(const WindowRequest& request) {
    // A window that refuses to close is returned as it is, and the rest of the request is ignored.
    if (!unloadWorkWindow(request.kind))
        return findWorkWindow(request.kind);
    return workWindows().open(request);
}

void rereadRowsOf(const QString& kind) {
    // dynamic_cast gives null when no window of the kind is open or it lists no rows, and then
    // nothing happens.
    if (auto* view = dynamic_cast<RowsView*>(findWorkWindow(kind)))
        view->rereadRows();
}

bool closeWorkWindow(QWidget* window) {
    return frameOf(window)->close();
}

void placeWorkWindow(QWidget* window, int leftTwips, int topTwips) {
    workWindows().place(window, QPoint(leftTwips, topTwips));
}

void placeWorkWindow(QWidget* window) {
    // The usual opening place, in twips.
    placeWorkWindow(window, 1000, 600);
}

void showStatus(const QString& text) {
    workWindows().showStatus(text);
}

} // namespace ui
