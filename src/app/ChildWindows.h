#pragma once

#include <QString>

class QWidget;

namespace app {

// Opens the work window of this kind inside the main window, or brings the open one forward
// (one instance per kind). The window is built and loaded by its subsystem's factory; null when
// the kind is unknown or the window closed itself while loading.
QWidget* OpenChildWindow(const QString& windowName);
// The open window of this kind, or null.
QWidget* FindChildWindow(const QString& windowName);
// Moves a work window to a position given in twips inside the main window's work area.
void PlaceChild(QWidget* window, int leftTwips, int topTwips);

// Builds and loads a window by its name; each subsystem answers for its own windows and
// returns null for names it does not know.
namespace windows {
QWidget* CreateUsersWindow(const QString& windowName);
QWidget* CreateLedgerWindow(const QString& windowName);
QWidget* CreateCurrencyWindow(const QString& windowName);
QWidget* CreateCorrectionsWindow(const QString& windowName);
QWidget* CreateQueriesWindow(const QString& windowName);
} // namespace windows

} // namespace app
