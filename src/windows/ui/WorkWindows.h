#pragma once

#include <QString>

class QWidget;

namespace ui {

// What a work window may ask of the frame it lives in, without knowing that frame. The main
// window implements it; without one, windows stand alone (nothing can be opened by kind).
class WorkWindows {
public:
    virtual ~WorkWindows() = default;
    // Opens the window of this kind inside the frame, or brings the open one forward (one
    // instance per kind). Null when the kind is unknown or the window closed itself while loading.
    virtual QWidget* open(const QString& kind) = 0;
    // The open window of this kind, or null.
    virtual QWidget* find(const QString& kind) const = 0;
    // The ledger changed: re-check the safety stock and restart the warning from it. Throws
    // DbError, leaving the warning as it was.
    virtual void ledgerChanged() = 0;
    // Closes every window and leaves the event loop.
    virtual void endProgram(int exitCode) = 0;
    // The logged-in user's id or name changed: what shows them is brought up to date.
    virtual void currentUserChanged() = 0;
};

WorkWindows& workWindows();
// Installs an implementation (not owned); nullptr restores the stand-alone one.
void setWorkWindows(WorkWindows* implementation);

// Short forms of the calls above.
QWidget* openWorkWindow(const QString& kind);
QWidget* findWorkWindow(const QString& kind);
// Closes and deletes the open window of this kind, if any; false when it refused to close.
bool unloadWorkWindow(const QString& kind);
// Closes the open window of this kind (a window that refuses to close stays and is returned),
// then opens a new one.
QWidget* reopenWorkWindow(const QString& kind);
// Closes a work window together with its frame; false when it refused to close.
bool closeWorkWindow(QWidget* window);
// Moves a work window to a position given in twips inside the frame's work area; a window not
// yet in its frame keeps the place for when it gets one.
void placeWorkWindow(QWidget* window, int leftTwips, int topTwips);
// The place most work windows open at.
void placeWorkWindow(QWidget* window);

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
