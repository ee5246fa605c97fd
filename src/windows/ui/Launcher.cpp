/*
 * Opens a file or address through a replaceable Launcher: an installed test object, or else a
 * desktop launcher that uses QDesktopServices.
 */
#include "ui/Launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace ui {

namespace {

class DesktopLauncher final : public Launcher {
public:
    bool open(const QString& fileOrUrl) override {
        // An existing path becomes a file URL; anything else is parsed strictly, and an invalid
        // URL returns false without asking the desktop.
        const QUrl url = QFileInfo::exists(fileOrUrl) ? QUrl::fromLocalFile(fileOrUrl)
                                                      : QUrl(fileOrUrl, QUrl::StrictMode);
        return url.isValid() && QDesktopServices::openUrl(url);
    }
};

Launcher* installed = nullptr;

} // namespace

Launcher& launcher() {
    static DesktopLauncher desktop;
    return installed ? *installed : desktop;
}

void setLauncher(Launcher* implementation) {
    installed = implementation;
}

} // namespace ui
