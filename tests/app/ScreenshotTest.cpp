#include "TestSupport.h"

#include "frmLogin.h"
#include "frmSplash.h"
#include "session/Session.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QProgressBar>

namespace {

// Where pictures go: docs/ of the source tree when KORVANE_SCREENSHOTS is set, else a temp folder.
QString pictureFolder(const QTemporaryDir& temp) {
    return qEnvironmentVariableIsSet("KORVANE_SCREENSHOTS")
               ? QStringLiteral(KORVANE_SOURCE_DIR "/docs")
               : temp.path();
}

class ScreenshotTest : public testsupport::DbTest {};

// The pictures must show Chinese glyphs, not empty boxes: count distinct colours as a sanity check.
int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

TEST_F(ScreenshotTest, SplashAndLoginRender) {
    QTemporaryDir temp;
    const QString folder = pictureFolder(temp);
    shell::frmSplash splash;
    splash.prgBar->setValue(60);
    splash.show();
    const QImage splashImage = splash.grab().toImage();
    EXPECT_GT(distinctColours(splashImage), 50);
    EXPECT_TRUE(splashImage.save(folder + QStringLiteral("/splash.png")));

    session.workstation.lastUser = QStringLiteral("admin");
    shell::frmLogin* login = shell::showLoginWindow(session);
    login->TxtPwd->setText(QStringLiteral("secret"));
    const QImage loginImage = login->grab().toImage();
    EXPECT_TRUE(loginImage.save(folder + QStringLiteral("/login.png")));
    delete login;
}

} // namespace
