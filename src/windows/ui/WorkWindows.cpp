#include "ui/WorkWindows.h"

#include "ledger/SafetyStock.h"
#include "session/AppState.h"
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
    QWidget* open(const QString& kind) override { return find(kind); }
    QWidget* find(const QString& kind) const override {
        const QList<QWidget*> topLevel = QApplication::topLevelWidgets();
        for (QWidget* window : topLevel) {
            if (window->objectName() == kind && window->isVisible())
                return window;
        }
        return nullptr;
    }
    void ledgerChanged() override { core::state().belowSafety = core::AnyBelowSafety(core::db()); }
    void endProgram(int exitCode) override {
        core::state().programEnded = true;
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows)
            window->close();
        QCoreApplication::exit(exitCode);
    }
    void currentUserChanged() override {}
};

StandAlone standAlone;
WorkWindows* installed = nullptr;

QWidget* frameOf(QWidget* window) {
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
    return workWindows().open(kind);
}

QWidget* findWorkWindow(const QString& kind) {
    return workWindows().find(kind);
}

bool unloadWorkWindow(const QString& kind) {
    QWidget* open = findWorkWindow(kind);
    if (!open)
        return true;
    QPointer<QWidget> frame = frameOf(open);
    if (!frame->close())
        return false;
    // Gone now, so a new window is not mistaken for the old one; deleting the frame also drops
    // the deletion its close had queued.
    delete frame.data();
    return true;
}

QWidget* reopenWorkWindow(const QString& kind) {
    if (!unloadWorkWindow(kind))
        return findWorkWindow(kind);
    return openWorkWindow(kind);
}

void rereadRowsOf(const QString& kind) {
    if (auto* view = dynamic_cast<RowsView*>(findWorkWindow(kind)))
        view->rereadRows();
}

bool closeWorkWindow(QWidget* window) {
    return frameOf(window)->close();
}

void placeWorkWindow(QWidget* window, int leftTwips, int topTwips) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame->move(Twips(leftTwips), Twips(topTwips));
    else
        window->setProperty("placeTwips", QPoint(leftTwips, topTwips));
}

void placeWorkWindow(QWidget* window) {
    placeWorkWindow(window, 1000, 600);
}

} // namespace ui
