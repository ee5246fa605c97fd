#pragma once

namespace shell {

// Makes the main window the frame of every work window: kinds are built by their subsystem's
// factory and opened as children of the main window, which is created on first use.
void installWorkWindowFrame();

} // namespace shell
