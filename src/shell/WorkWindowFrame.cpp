#include "WorkWindowFrame.h"

#include "MdiFrmMain.h"
#include "Startup.h"
#include "corrections/CorrectionsWindows.h"
#include "currency/CurrencyWindows.h"
#include "ledger/LedgerWindows.h"
#include "ledger/SafetyStock.h"
#include "queries/QueriesWindows.h"
#include "session/AppState.h"
#include "ui/Widgets.h"
#include "ui/WorkWindows.h"
#include "users/UsersWindows.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace shell {

namespace {

// Each subsystem builds and loads its own windows and answers null for kinds it does not know.
QWidget* createWindow(const QString& kind) {
    using Factory = QWidget* (*)(const QString&);
    static constexpr Factory factories[] = {
        users::createWindow,       ledger::createWindow,  currency::createWindow,
        corrections::createWindow, queries::createWindow,
    };
    for (Factory factory : factories) {
        if (QWidget* window = factory(kind))
            return window;
    }
    return nullptr;
}

class MainWindowFrame final : public ui::WorkWindows {
public:
    QWidget* find(const QString& kind) const override {
        if (MdiFrmMain* main = ExistingMainWindow()) {
            const QList<QMdiSubWindow*> subWindows = main->mdiArea()->subWindowList();
            for (QMdiSubWindow* sub : subWindows) {
                if (sub->widget() && sub->widget()->objectName() == kind)
                    return sub->widget();
            }
        }
        // Windows opened outside the main frame (tests) count as open too.
        const QList<QWidget*> topLevel = QApplication::topLevelWidgets();
        for (QWidget* window : topLevel) {
            if (window->objectName() == kind && window->isVisible())
                return window;
        }
        return nullptr;
    }

    QWidget* open(const QString& kind) override {
        if (QWidget* open = find(kind)) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget()))
                sub->mdiArea()->setActiveSubWindow(sub);
            open->raise();
            open->activateWindow();
            return open;
        }
        MdiFrmMain* main = MainWindow();
        QPointer<QWidget> window = createWindow(kind);
        if (!window)
            return nullptr;
        window->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = main->mdiArea()->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // A window that closes itself takes its frame along. Queued: when the frame goes first,
        // the pending call goes with it.
        QObject::connect(window, &QObject::destroyed, sub, &QWidget::close, Qt::QueuedConnection);
        // Loading may have closed the window already (a check failed); then nothing is shown.
        if (!window || window->property("closedWhileLoading").toBool()) {
            sub->close();
            return nullptr;
        }
        sub->adjustSize();
        // A window places itself while loading, before it has its frame.
        const QVariant place = window->property("placeTwips");
        if (place.isValid()) {
            const QPoint asked(ui::Twips(place.toPoint().x()), ui::Twips(place.toPoint().y()));
            sub->move(main->cascadePlace(sub, asked));
        }
        window->show();
        sub->show();
        return window;
    }

    void ledgerChanged() override {
        core::state().belowSafety = core::AnyBelowSafety(core::db());
        if (MdiFrmMain* main = ExistingMainWindow())
            main->setInterval();
    }

    void endProgram(int exitCode) override { EndProgram(exitCode); }

    void currentUserChanged() override {
        if (MdiFrmMain* main = ExistingMainWindow())
            main->ShowCurrentUser();
    }
};

} // namespace

void installWorkWindowFrame() {
    static MainWindowFrame frame;
    ui::setWorkWindows(&frame);
}

} // namespace shell
