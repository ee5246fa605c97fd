#include "WorkWindowFrame.h"

#include "MdiFrmMain.h"
#include "Startup.h"
#include "base/IniFile.h"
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
#include <QEvent>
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

// Where each kind of work window was when it last closed, remembered per workstation in
// Config.ini (section WorkWindows, one "left,top,width,height" of the frame per kind).
const QString kPlacementSection = QStringLiteral("WorkWindows");

std::optional<QRect> rememberedPlace(const QString& configPath, const QString& kind) {
    const QStringList parts =
        core::ReadIniValue(kPlacementSection, kind, configPath).split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect place(values[0], values[1], values[2], values[3]);
    if (place.width() < 100 || place.height() < 60)
        return std::nullopt;
    return place;
}

// Follows a frame's place and size while it is open and writes the last ones when it goes.
class PlacementMemory final : public QObject {
public:
    PlacementMemory(QMdiSubWindow* frame, QString kind, QString configPath)
        : QObject(frame)
        , m_frame(frame)
        , m_kind(std::move(kind))
        , m_configPath(std::move(configPath))
        , m_place(frame->geometry()) {
        frame->installEventFilter(this);
    }
    PlacementMemory(const PlacementMemory&) = delete;
    PlacementMemory& operator=(const PlacementMemory&) = delete;

    ~PlacementMemory() override {
        if (m_configPath.isEmpty())
            return;
        const QString value = QStringLiteral("%1,%2,%3,%4")
                                  .arg(m_place.x())
                                  .arg(m_place.y())
                                  .arg(m_place.width())
                                  .arg(m_place.height());
        core::WriteIniValue(kPlacementSection, m_kind, value, m_configPath);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A maximized or minimized frame keeps the place it had before.
        if (watched == m_frame &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
            !m_frame->isMaximized() && !m_frame->isMinimized())
            m_place = m_frame->geometry();
        return QObject::eventFilter(watched, event);
    }

private:
    QMdiSubWindow* m_frame;
    QString m_kind;
    QString m_configPath;
    QRect m_place;
};

// The frame's first size: what the window's layout asks for, or the size the window gave itself
// when that is larger, kept inside the main window's work area once that is on the screen.
QSize firstFrameSize(QMdiSubWindow* frame, QWidget* window, QSize ownSize, const QWidget* area) {
    const QSize extra = (frame->sizeHint() - window->sizeHint()).expandedTo(QSize(0, 0));
    QSize wanted = window->sizeHint().expandedTo(window->minimumSizeHint()).expandedTo(ownSize);
    wanted += extra;
    if (area->isVisible())
        wanted = wanted.boundedTo(area->size());
    return wanted;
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
        // The size a window gave itself while it was built; the frame takes it into account.
        const QSize ownSize = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize(0, 0);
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
        const QWidget* area = main->mdiArea()->viewport();
        // The frame's size hint may fall short of what the window's texts need in a language
        // with longer words: never smaller than that.
        sub->resize(firstFrameSize(sub, window, ownSize, area).expandedTo(sub->minimumSizeHint()));
        // A window places itself while loading, before it has its frame.
        const std::optional<QPoint> place = takePendingPlace(window);
        const QString& configPath = m_session->workstation.configPath;
        const std::optional<QRect> remembered = rememberedPlace(configPath, request.kind);
        if (remembered) {
            // Where the clerk last left this kind, as long as its title bar is still in sight.
            sub->resize(remembered->size());
            if (!area->isVisible() || area->rect().contains(remembered->topLeft()))
                sub->move(remembered->topLeft());
        } else if (place) {
            const QPoint asked(ui::twips(place->x()), ui::twips(place->y()));
            sub->move(main->cascadePlace(sub, asked));
        }
        if (!configPath.isEmpty())
            new PlacementMemory(sub, request.kind, configPath);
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

    void showStatus(const QString& text) override {
        if (MdiFrmMain* main = existingMainWindow())
            main->showStatusNote(text);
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
