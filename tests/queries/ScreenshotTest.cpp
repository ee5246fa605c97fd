#include "QueryFixture.h"

#include "queries/FrmPtSchListMH.h"
#include "queries/FrmSchInfoINa.h"

#include <QDir>
#include <QPixmap>
#include <QRadioButton>

namespace {

class ScreenshotTest : public querytest::QueryTest {};

// Both windows with the demo data's results; KORVANE_SCREENSHOT_DIR=docs keeps the pictures.
TEST_F(ScreenshotTest, WindowsWithResultsRender) {
    testsupport::loadDemoData();
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");

    auto list = querytest::openWindow<queries::FrmPtSchListMH>("FrmPtSchListMH");
    list->Option1[4]->setChecked(true);
    list->cmdSch_Click();
    list->resize(1180, 560);
    QApplication::processEvents();
    const QPixmap listShot = list->grab();
    EXPECT_FALSE(listShot.isNull());

    auto catalogue = querytest::openWindow<queries::FrmSchInfoINa>("FrmSchInfoINa");
    catalogue->cmdSch_Click();
    catalogue->resize(900, 520);
    QApplication::processEvents();
    const QPixmap catalogueShot = catalogue->grab();
    EXPECT_FALSE(catalogueShot.isNull());

    if (!folder.isEmpty()) {
        EXPECT_TRUE(listShot.save(QDir(folder).filePath(QStringLiteral("FrmPtSchListMH.png"))));
        EXPECT_TRUE(catalogueShot.save(QDir(folder).filePath(QStringLiteral("FrmSchInfoINa.png"))));
    }
}

} // namespace
