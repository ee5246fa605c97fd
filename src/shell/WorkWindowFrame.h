#pragma once

namespace core {
class Session;
}

namespace shell {

// Makes the main window the frame of every work window: kinds are built by their subsystem's
// factory for the session and opened as children of the main window, which is created on first
// use. The session must outlive the frame's use (until the next install).
void installWorkWindowFrame(core::Session& session);

} // namespace shell
