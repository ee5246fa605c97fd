/*
 * Routes every work-window request through one WorkWindows object. That is the one given to
 * setWorkWindows, or the built-in StandAlone while none is set (or after nullptr is set). The free
 * functions open, find, reopen, close and place windows. Closing and moving act on the window's
 * QMdiSubWindow when it has one.
 */
#include "ui/WorkWindows.h"

#include "core/AppState.h"
#include "core/SafetyStock.h"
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
    // Nothing can be built here: open only returns an already visible top-level window with that
    // object name, or nullptr.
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
        // The flag is set before any window closes, so close handlers run with it already set.
        core::state().programEnded = true;
        const QList<QWidget*> windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows)
            window->close();
        QCoreApplication::exit(exitCode);
    }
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

QWidget* reopenWorkWindow(const QString& kind) {
    if (QWidget* open = findWorkWindow(kind)) {
        // Held in a QPointer: if closing destroyed the frame at once, data() is null and the
        // delete does nothing.
        QPointer<QWidget> frame = frameOf(open);
        // A window that refuses to close is returned as it is, and no new one opens.
        if (!frame->close())
            return open;
        // Gone now, so the new window is not mistaken for the old one; deleting the frame
        // also drops the deletion its close had queued.
        delete frame.data();
    }
    return openWorkWindow(kind);
}

bool closeWorkWindow(QWidget* window) {
    return frameOf(window)->close();
}

void placeWorkWindow(QWidget* window, int leftTwips, int topTwips) {
    // Inside a sub-window the frame is moved, converted from twips. A window with no such frame
    // only records the spot in its placeTwips property.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        frame->move(Twips(leftTwips), Twips(topTwips));
    else
        window->setProperty("placeTwips", QPoint(leftTwips, topTwips));
}

void placeWorkWindow(QWidget* window) {
    placeWorkWindow(window, 1000, 600);
}

} // namespace ui
