#include "app/ChildWindows.h"

#include "app/MdiFrmMain.h"
#include "app/SharedRoutines.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace app {

namespace {

QWidget* CreateWindow(const QString& windowName) {
    using Factory = QWidget* (*)(const QString&);
    static constexpr Factory factories[] = {
        windows::CreateUsersWindow,    windows::CreateLedgerWindow,
        windows::CreateCurrencyWindow, windows::CreateCorrectionsWindow,
        windows::CreateQueriesWindow,
    };
    for (Factory factory : factories) {
        if (QWidget* window = factory(windowName))
            return window;
    }
    return nullptr;
}

} // namespace

QWidget* FindChildWindow(const QString& windowName) {
    if (MdiFrmMain* main = ExistingMainWindow()) {
        const QList<QMdiSubWindow*> subWindows = main->mdiArea()->subWindowList();
        for (QMdiSubWindow* sub : subWindows) {
            if (sub->widget() && sub->widget()->objectName() == windowName)
                return sub->widget();
        }
    }
    // Windows opened outside the main frame (tests) count as open too.
    const QList<QWidget*> topLevel = QApplication::topLevelWidgets();
    for (QWidget* window : topLevel) {
        if (window->objectName() == windowName && window->isVisible())
            return window;
    }
    return nullptr;
}

QWidget* OpenChildWindow(const QString& windowName) {
    if (QWidget* open = FindChildWindow(windowName)) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget()))
            sub->mdiArea()->setActiveSubWindow(sub);
        open->raise();
        open->activateWindow();
        return open;
    }
    MdiFrmMain* main = MainWindow();
    QPointer<QWidget> window = CreateWindow(windowName);
    if (!window)
        return nullptr;
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = main->mdiArea()->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A window that closes itself takes its frame along. Queued: when the frame goes first, the
    // pending call goes with it.
    QObject::connect(window, &QObject::destroyed, sub, &QWidget::close, Qt::QueuedConnection);
    // Loading may have closed the window already (a check failed); then nothing is shown.
    if (!window || window->property("closedWhileLoading").toBool()) {
        sub->close();
        return nullptr;
    }
    sub->adjustSize();
    // A window places itself while loading, before it has its frame.
    const QVariant place = window->property("placeTwips");
    if (place.isValid())
        sub->move(Twips(place.toPoint().x()), Twips(place.toPoint().y()));
    window->show();
    sub->show();
    return window;
}

void PlaceChild(QWidget* window, int leftTwips, int topTwips) {
    QWidget* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (frame)
        frame->move(Twips(leftTwips), Twips(topTwips));
    else
        window->setProperty("placeTwips", QPoint(leftTwips, topTwips));
}

} // namespace app
