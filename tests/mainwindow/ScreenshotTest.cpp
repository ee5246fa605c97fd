/*
 * Renders the user-rights window, the main window with its analysis menu open, and the first page
 * of the warning list preview to PNG files, checking each picture has enough dark pixels to hold
 * drawn content. Files go to KORVANE_DOCS_DIR when it is set, otherwise to a temporary folder
 * owned by the fixture.
 */
#include "MainFixture.h"

#include "DrWarning.h"
#include "ui/WorkWindows.h"

#include <QDir>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

using testsupport::child;
using testsupport::timeout;

using namespace testsupport;

namespace {

// Pictures of the windows for the documentation: written to $KORVANE_DOCS_DIR when set.
class ScreenshotTest : public MainFixture {
protected:
    // An empty or unset variable falls back to m_out, so runs without a docs folder still save.
    QString target(const QString& name) const {
        const QString docs = qEnvironmentVariable("KORVANE_DOCS_DIR");
        return QDir(docs.isEmpty() ? m_out.path() : docs).filePath(name);
    }

    // Samples every third pixel each way and counts grey values below 100; more than 50 counts as
    // ink. For example, a 300×300 image gives 10,000 samples, and an all-white one has none dark.
    static bool hasInk(const QImage& image) {
        int dark = 0;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                dark += qGray(image.pixel(x, y)) < 100;
        return dark > 50;
    }

    QTemporaryDir m_out;
};

TEST_F(ScreenshotTest, MainWindowUserRightsAndWarningList) {
    loadDemoData();
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    main->resize(1100, 720);
    for (int i = 0; i < 12; ++i) { // let the alert finish its blink
        clock->sleep(100);
        // Each pass advances the test clock 100 ms and fires Timer1 once.
        timeout(child<QTimer>(*main, "Timer1"));
    }

    // The user-rights window with a user chosen.
    auto* rights = ui::openWorkWindow(QStringLiteral("FrmUserRight"));
    ASSERT_NE(rights, nullptr);
    auto* users = rights->findChild<QListWidget*>(QStringLiteral("List1"));
    users->setCurrentRow(2);
    auto* frame = qobject_cast<QMdiSubWindow*>(rights->parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->resize(760, 400);
    QCoreApplication::processEvents();
    const QImage rightsShot = frame->grab().toImage();
    EXPECT_TRUE(hasInk(rightsShot));
    EXPECT_TRUE(rightsShot.save(target(QStringLiteral("FrmUserRight.png"))));

    // The main window with its analysis menu open over it.
    auto* menu = main->findChild<QMenu*>(QStringLiteral("MnuStkStat"));
    ASSERT_NE(menu, nullptr);
    // The menu's title rectangle in the bar places the popup; its bottom-left is mapped into
    // main-window coordinates for painting.
    const QRect title = main->menuBar()->actionGeometry(menu->menuAction());
    const QPoint at = main->menuBar()->mapTo(main, title.bottomLeft());
    menu->popup(main->mapToGlobal(at));
    QCoreApplication::processEvents();
    QImage mainShot = main->grab().toImage();
    {
        // The popup is its own top-level window and is not in the main window's grab, so its
        // picture is painted onto the shot at the same point.
        QPainter painter(&mainShot);
        painter.drawPixmap(at, menu->grab());
    }
    menu->hide();
    EXPECT_TRUE(hasInk(mainShot));
    EXPECT_TRUE(mainShot.save(target(QStringLiteral("MdiFrmMain.png"))));

    // First page of the warning list's preview.
    QWidget* preview = shell::showDrWarning(session, main);
    ASSERT_NE(preview, nullptr);
    preview->resize(860, 1000);
    QCoreApplication::processEvents();
    const QImage previewShot = preview->grab().toImage();
    EXPECT_TRUE(hasInk(previewShot));
    EXPECT_TRUE(previewShot.save(target(QStringLiteral("DrWarning.png"))));
}

} // namespace
