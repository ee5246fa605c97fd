#pragma once

#include <QPoint>
#include <QString>

#include <optional>
#include <utility>

class QWidget;

namespace core {
class Session;
}

namespace ui {

// What a window is opened for. Most kinds need nothing but their name; the rest say here what
// the window that asks wants of them.
struct WindowRequest {
    explicit WindowRequest(QString windowKind)
        : kind(std::move(windowKind)) {}
    // The password window's request. The user is set here, not assigned later: GCC's sanitizer
    // build takes an assignment to the empty optional for a read of uninitialised memory.
    WindowRequest(QString windowKind, std::optional<QString> passwordUser)
        : kind(std::move(windowKind))
        , pwdUserId(std::move(passwordUser)) {}

    QString kind;
    // The movement list: which movements it lists (0 stock in, 1 stock out, 2 returns, 3
    // adjustments).
    short listMode = 0;
    // The part catalogue: the posting window a double-click picks a part for (its kind); empty:
    // a double-click opens the part's maintenance.
    QString pickCaller;
    // Part maintenance: the part it shows.
    QString partNo;
    // The password window: another user's id to change; nothing: the signed-in user's own.
    std::optional<QString> pwdUserId;
};

// What a work window may ask of the frame it lives in, without knowing that frame. The main
// window implements it; without one, windows stand alone (nothing can be opened by kind).
class WorkWindows {
public:
    virtual ~WorkWindows() = default;
    // Opens the window of the request's kind inside the frame, or brings the open one forward
    // (one instance per kind; the rest of the request then does not matter). Null when the kind
    // is unknown or the window closed itself while loading.
    virtual QWidget* open(const WindowRequest& request) = 0;
    // The open window of this kind, or null.
    virtual QWidget* find(const QString& kind) const = 0;
    // The ledger changed: re-check the safety stock and restart the warning from it. Throws
    // DbError, leaving the warning as it was.
    virtual void ledgerChanged(core::Session& session) = 0;
    // Closes every window and leaves the event loop.
    virtual void endProgram(core::Session& session, int exitCode) = 0;
    // The logged-in user's id or name changed: what shows them is brought up to date.
    virtual void currentUserChanged() = 0;
    // Moves a work window to a place given in twips inside the frame's work area; a window not
    // yet in its frame goes there when it gets one.
    virtual void place(QWidget* window, QPoint twips) = 0;
    // A short note in the frame's status bar, for something a click did not do and why.
    virtual void showStatus(const QString& text) = 0;
};

WorkWindows& workWindows();
// Installs an implementation (not owned); nullptr restores the stand-alone one.
void setWorkWindows(WorkWindows* implementation);

// Short forms of the calls above.
QWidget* openWorkWindow(const QString& kind);
// The movement list in a mode (WindowRequest::listMode).
QWidget* openMovementList(short mode);
// Opens the part catalogue afresh to pick a part for the posting window of kind `pickCaller`: a
// double-click hands the part number to that window (ui::PartPickTarget), opening it when it
// was closed meanwhile.
QWidget* pickPartFor(const QString& pickCaller);
// Part maintenance for a part.
QWidget* openPartMaintenance(const QString& partNo);
// The password window for another user (an id) or, without one, for the signed-in user.
QWidget* openPasswordChange(const std::optional<QString>& pwdUserId);
QWidget* findWorkWindow(const QString& kind);
// Closes and deletes the open window of this kind, if any; false when it refused to close.
bool unloadWorkWindow(const QString& kind);
// Closes the open window of this kind (a window that refuses to close stays and is returned),
// then opens a new one.
QWidget* reopenWorkWindow(const QString& kind);
QWidget* reopenWorkWindow(const WindowRequest& request);
// Closes a work window together with its frame; false when it refused to close.
bool closeWorkWindow(QWidget* window);
// WorkWindows::place.
void placeWorkWindow(QWidget* window, int leftTwips, int topTwips);
// The place most work windows open at.
void placeWorkWindow(QWidget* window);

// WorkWindows::showStatus.
void showStatus(const QString& text);

// A window listing rows that another window's save can change: it reads them again on request.
class RowsView {
public:
    virtual ~RowsView() = default;
    // Runs its last search again; does nothing before the first one.
    virtual void rereadRows() = 0;
};

// Makes the open window of this kind read its rows again, when it is such a window.
void rereadRowsOf(const QString& kind);

} // namespace ui
