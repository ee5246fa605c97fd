#pragma once

class QWidget;

namespace users {

// The main window's correction time-limit command: asks for the number of days and stores it.
void ChangeTimeLimit(QWidget* owner);

} // namespace users
