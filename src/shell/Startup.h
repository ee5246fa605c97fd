#pragma once

#include <QString>

namespace core {
class Session;
}

namespace shell {

// Start-up procedure: splash, initialisation, progress, login window. Returns the exit code.
int Main();
// Second-instance check, Config.ini, connection, message texts, time limit. False when a fatal
// start-up error was shown and the program must end.
bool InitApp(core::Session& session);
// Builds the connection string from Config.ini and opens the session's connection; on failure
// leaves the message in its pendingMsg and the driver's text in its pendingDetail.
void OpenConnection(core::Session& session, const QString& serverName);
// `details`, when given, waits behind the box's details button.
void ShowStartupError(const QString& text, const QString& details = {});
// Ends the program: closes every window and leaves the event loop.
void endProgram(core::Session& session, int exitCode = 0);

// The lock that marks a running instance of the client in this application folder.
QString instanceLockPath();
void releaseInstanceLock();

} // namespace shell
