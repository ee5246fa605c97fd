/*
 * Fills a window's captions from a text table in the session's language, repeats that on each
 * language change, and grows the window so longer texts fit. It also turns message ids and failed
 * database calls into the texts the clerk sees. LoadCaptions fetches the window's rows once, then
 * narrows that same recordset by key for the window, each captioned control and each tab.
 * captionsFollowLanguage runs the window's own texts, then the captions, then fitToTexts. A
 * process-wide list of reset callbacks lets resetCaptionSets forget every registered caption set
 * at once.
 */
#include "ui/Texts.h"

#include "data/DbError.h"
#include "session/Session.h"
#include "session/Texts.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QWidget>

#include <vector>

namespace ui {

namespace {

// Message rows of what a failed database call means for the clerk.
constexpr int kMsgUnreachable = 9110;
constexpr int kMsgUnreachableNotSaved = 9111;
constexpr int kMsgSavedUnknown = 9112;
constexpr int kMsgConflictNotSaved = 9113;
constexpr int kMsgNoQuorum = 9114;
constexpr int kMsgNoQuorumNotSaved = 9115;

// The caption for one key: set only when exactly one row has it.
bool captionFor(data::Recordset& rows, const QString& keyColumn, const QString& key,
                const QString& langColumn, QString* caption) {
    rows.setFilter(data::Filter::equals(keyColumn, key));
    // A count of 0 or of 2 or more leaves the caller's caption untouched and returns false.
    if (rows.recordCount() != 1)
        return false;
    // A null field still counts as found and gives an empty caption, replacing the design text.
    const QVariant value = rows.field(langColumn);
    *caption = value.isNull() ? QString() : value.toString();
    return true;
}

void captionTabs(data::Recordset& rows, QTabWidget* tabs, const QString& keyColumn,
                 const QString& langColumn) {
    for (int t = 0; t < tabs->count(); ++t) {
        QString caption;
        // Tab keys are the tab widget's name, an underscore and the index: a widget "tabs" with
        // three pages looks up "tabs_0", "tabs_1" and "tabs_2", and a tab without a row keeps its
        // text.
        if (captionFor(rows, keyColumn, tabs->objectName() + QLatin1Char('_') + QString::number(t),
                       langColumn, &caption))
            tabs->setTabText(t, caption);
    }
}

} // namespace

void LoadCaptions(data::Connection& conn, QWidget* window, const QString& table,
                  const QString& windowColumn, const QString& keyColumn,
                  const QString& langColumn) {
    try {
        const QString name = window->objectName();
        // All of this window's rows are fetched once; each later lookup only filters them.
        data::Recordset rows = core::captionRows(conn, table, windowColumn, name);
        QString caption;
        if (captionFor(rows, keyColumn, name, langColumn, &caption))
            window->setWindowTitle(caption);
        // findChildren searches recursively, so controls inside nested containers are captioned
        // too.
        const QList<QObject*> controls = window->findChildren<QObject*>();
        for (QObject* control : controls) {
            // An object without a name cannot match a key.
            if (control->objectName().isEmpty())
                continue;
            // A tab widget's caption comes only through its tabs, never from a row under its own
            // name.
            if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
                captionTabs(rows, tabs, keyColumn, langColumn);
                continue;
            }
            const bool captioned =
                qobject_cast<QPushButton*>(control) || qobject_cast<QRadioButton*>(control) ||
                qobject_cast<QLabel*>(control) || qobject_cast<QAction*>(control);
            // Other kinds of control keep their design text even when a row carries their name.
            if (!captioned ||
                !captionFor(rows, keyColumn, control->objectName(), langColumn, &caption))
                continue;
            // QLabel is tested first; push and radio buttons both reach QAbstractButton::setText.
            if (auto* label = qobject_cast<QLabel*>(control))
                label->setText(caption);
            else if (auto* button = qobject_cast<QAbstractButton*>(control))
                button->setText(caption);
            else if (auto* action = qobject_cast<QAction*>(control))
                action->setText(caption);
        }
    } catch (const data::DbError&) {
        // Never reported: captions already set stay, the rest keep their design captions.
    }
}

void LoadCaptions(const core::Session& session, QWidget* window) {
    // Without a connection nothing is read and the design captions stay.
    if (!session.isConnected())
        return;
    LoadCaptions(session.db(), window, QStringLiteral("tb_lang"), QStringLiteral("formname"),
                 QStringLiteral("ctrlname"), session.langColumn());
}

namespace {

// Texts of another language may be longer: a window (with its frame inside the main window) never
// gets smaller than its layout needs for the texts it shows, so that nothing is cut.
void fitToTexts(QWidget* window) {
    if (!window->layout())
        return;
    // Layouts hear of new texts through posted requests, which a window not yet shown ignores:
    // forget every cached size hint now.
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (QWidget* control : controls)
        control->updateGeometry();
    const QList<QLayout*> layouts = window->findChildren<QLayout*>();
    for (QLayout* layout : layouts)
        layout->invalidate();
    // Never below the minimum the window was designed with either.
    constexpr const char* kDesignMinimum = "designMinimumSize";
    // The design minimum is stored on the first call, so later calls start from it again and a
    // window widened for a longer language can shrink back.
    QVariant designed = window->property(kDesignMinimum);
    if (!designed.isValid()) {
        designed = window->minimumSize();
        window->setProperty(kDesignMinimum, designed);
    }
    // For example, designed 300×200 and a layout needing 340×180 give a minimum of 340×200.
    window->setMinimumSize(designed.toSize().expandedTo(window->layout()->totalMinimumSize()));
    QWidget* outer = window;
    // Inside an MDI frame it is the frame that must grow; its size hint includes the title bar.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        outer = frame;
    // The size only grows, so a window the clerk enlarged is never shrunk.
    const QSize needed = outer->size().expandedTo(outer->minimumSizeHint());
    if (needed != outer->size())
        outer->resize(needed);
}

} // namespace

void captionsFollowLanguage(const core::Session& session, QWidget* window,
                            std::function<void()> ownTexts) {
    // The session is captured by reference, so it must outlive the window this connection depends
    // on.
    const auto apply = [&session, window, ownTexts = std::move(ownTexts)] {
        if (ownTexts)
            ownTexts();
        // Own texts come first, so a text-table row overrides them; the fit then measures the
        // final texts.
        LoadCaptions(session, window);
        fitToTexts(window);
    };
    apply();
    // The window is the context: the connection ends with it.
    QObject::connect(&session, &core::Session::languageChanged, window, apply);
}

QString msgText(const core::Session& session, int id) {
    return session.messageText(id);
}

QString dbErrorText(const core::Session& session, const data::DbError& error) {
    int meaning = 0;
    // An unknown outcome takes precedence over every kind of failure below.
    if (error.unitOutcome() == data::UnitOutcome::Unknown)
        meaning = kMsgSavedUnknown;
    else if (error.isConflict())
        meaning = kMsgConflictNotSaved;
    else if (error.isNoQuorum())
        meaning = error.unitOutcome() == data::UnitOutcome::NotSaved ? kMsgNoQuorumNotSaved
                                                                     : kMsgNoQuorum;
    else if (error.isConnectionLost())
        meaning = error.unitOutcome() == data::UnitOutcome::NotSaved ? kMsgUnreachableNotSaved
                                                                     : kMsgUnreachable;
    // A lost connection with the outcome NotSaved gives message 9111, a blank line, then the
    // driver's text; a failure of no kind tested above gives the driver's text alone.
    if (meaning == 0)
        return error.description();
    return msgText(session, meaning) + QStringLiteral("\n\n") + error.description();
}

MsgResult ShowMsgById(const core::Session& session, QWidget* window, int id, MsgIcon icon,
                      MsgButtons buttons, MsgResult defaultButton) {
    // Without a window the message box has no title.
    return msgBox(window, msgText(session, id), window ? window->windowTitle() : QString(), icon,
                  buttons, defaultButton);
}

namespace {
std::vector<std::function<void()>>& captionSetResets() {
    // Created on first use and kept for the whole program; callbacks are never removed, so each
    // must stay callable.
    static std::vector<std::function<void()>> resets;
    return resets;
}
} // namespace

void addCaptionSetReset(std::function<void()> reset) {
    captionSetResets().push_back(std::move(reset));
}

void resetCaptionSets() {
    // Resets run in the order they were registered.
    for (const auto& reset : captionSetResets())
        reset();
}

} // namespace ui
