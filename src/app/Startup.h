#pragma once

#include <QString>

namespace app {

// Start-up procedure: splash, initialisation, progress, login window. Returns the exit code.
int Main();
// Second-instance check, Config.ini, connection, message texts, time limit. False when a fatal
// start-up error was shown and the program must end.
bool InitApp();
// Builds the connection string from Config.ini and opens the shared connection; on failure
// leaves the message in pendingMsg.
void OpenConnection(const QString& serverName);
void ShowStartupError(const QString& text);
// Ends the program: closes every window and leaves the event loop.
void EndProgram(int exitCode = 0);

// The lock that marks a running instance of the client in this application folder.
QString InstanceLockPath();
void ReleaseInstanceLock();

inline constexpr char kClientTitle[] = "KorvaneV5.0 Client";
inline constexpr char kVendorAddress[] = "https://www.korvane.example";

} // namespace app
