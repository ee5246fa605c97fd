#pragma once

class QWidget;

namespace core {
class Session;
}

namespace users {

// The main window's correction time-limit command: asks for the number of days and stores it.
void changeTimeLimit(core::Session& session, QWidget* owner);

} // namespace users
