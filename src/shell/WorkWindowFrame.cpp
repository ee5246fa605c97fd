#include "WorkWindowFrame.h"

#include "MdiFrmMain.h"
#include "Startup.h"
#include "corrections/CorrectionsWindows.h"
#include "currency/CurrencyWindows.h"
#include "ledger/LedgerWindows.h"
#include "ledger/SafetyStock.h"
#include "queries/QueriesWindows.h"
#include "session/Session.h"
#include "ui/Widgets.h"
#include "ui/WorkWindows.h"
#include "users/UsersWindows.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <utility>
#include <vector>

namespace shell {

namespace {

// Each subsystem builds and loads its own windows and answers null for kinds it does not know.
QWidget* createWindow(const ui::WindowRequest& request, core::Session& session) {
    using Factory = QWidget* (*)(const ui::WindowRequest&, core::Session&);
    static constexpr Factory factories[] = {
        users::createWindow,       ledger::createWindow,  currency::createWindow,
        corrections::createWindow, queries::createWindow,
    };
    for (Factory factory : factories) {
        if (QWidget* window = factory(request, session))
            return window;
    }
    return nullptr;
}

class MainWindowFrame final : public ui::WorkWindows {
public:
    void setSession(core::Session& session) { m_session = &session; }

    QWidget* find(const QString& kind) const override {
        if (MdiFrmMain* main = existingMainWindow()) {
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

    QWidget* open(const ui::WindowRequest& request) override {
        if (QWidget* open = find(request.kind)) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget()))
                sub->mdiArea()->setActiveSubWindow(sub);
            open->raise();
            open->activateWindow();
            return open;
        }
        MdiFrmMain* main = mainWindow(*m_session);
        QPointer<QWidget> window = createWindow(request, *m_session);
        if (!window)
            return nullptr;
        window->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = main->mdiArea()->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // A window that closes itself takes its frame along. Queued: when the frame goes first,
        // the pending call goes with it.
        QObject::connect(window, &QObject::destroyed, sub, &QWidget::close, Qt::QueuedConnection);
        // Loading may have deleted the window already; then nothing is shown.
        if (!window) {
            sub->close();
            return nullptr;
        }
        sub->adjustSize();
        // The frame's size hint may fall short of what the window's texts need in a language
        // with longer words: never smaller than that.
        sub->resize(sub->size().expandedTo(sub->minimumSizeHint()));
        // A window places itself while loading, before it has its frame.
        if (const std::optional<QPoint> place = takePendingPlace(window)) {
            const QPoint asked(ui::twips(place->x()), ui::twips(place->y()));
            sub->move(main->cascadePlace(sub, asked));
        }
        window->show();
        sub->show();
        return window;
    }

    void ledgerChanged(core::Session& session) override {
        session.flags.belowSafety = core::anyBelowSafety(session.db());
        if (MdiFrmMain* main = existingMainWindow())
            main->setInterval();
    }

    void endProgram(core::Session& session, int exitCode) override {
        shell::endProgram(session, exitCode);
    }

    void currentUserChanged() override {
        if (MdiFrmMain* main = existingMainWindow())
            main->ShowCurrentUser();
    }

    void place(QWidget* window, QPoint twips) override {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
            frame->move(ui::twips(twips.x()), ui::twips(twips.y()));
            return;
        }
        forgetClosedWindows();
        for (auto& [pending, place] : m_pendingPlaces) {
            if (pending == window) {
                place = twips;
                return;
            }
        }
        m_pendingPlaces.emplace_back(window, twips);
    }

private:
    // The place a window asked for before it had its frame, taken once.
    std::optional<QPoint> takePendingPlace(QWidget* window) {
        std::optional<QPoint> found;
        for (auto& [pending, place] : m_pendingPlaces) {
            if (pending == window) {
                found = place;
                pending = nullptr;
            }
        }
        forgetClosedWindows();
        return found;
    }

    void forgetClosedWindows() {
        std::erase_if(m_pendingPlaces, [](const auto& entry) { return entry.first.isNull(); });
    }

    core::Session* m_session = nullptr;
    std::vector<std::pair<QPointer<QWidget>, QPoint>> m_pendingPlaces;
};

} // namespace

void installWorkWindowFrame(core::Session& session) {
    static MainWindowFrame frame;
    frame.setSession(session);
    ui::setWorkWindows(&frame);
}

} // namespace shell
