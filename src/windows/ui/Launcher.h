#pragma once

#include <QString>

namespace ui {

// Opens a file or web address with the desktop's handler (help page, exported workbook).
class Launcher {
public:
    virtual ~Launcher() = default;
    // False when nothing could open it.
    virtual bool open(const QString& fileOrUrl) = 0;
};

Launcher& launcher();
void setLauncher(Launcher* implementation); // not owned; nullptr restores the desktop one

} // namespace ui
