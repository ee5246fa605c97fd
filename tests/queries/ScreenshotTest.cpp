/*
 * Searches two query windows over the demo data and grabs each one as a pixmap that must not be
 * null. When KORVANE_SCREENSHOT_DIR names a folder, each picture is also saved there as a PNG
 * named after its window. For each window the test opens it through the query fixture, clicks its
 * search button and waits for all rows. It then processes pending events before grabbing, so the
 * picture shows the filled grid. The second test also grabs the report preview that the stock
 * status window opens.
 */
#include "QueryFixture.h"

#include "queries/FrmMoneySchListMH.h"
#include "queries/FrmMoneySchTotalMH.h"
#include "queries/FrmPtSchListMH.h"
#include "queries/FrmPtSchTotalMH.h"
#include "queries/FrmSchInfoINa.h"
#include "queries/FrmStkStaknnf.h"
#include "report/ReportPreview.h"

#include <QDir>
#include <QPixmap>
#include <QRadioButton>

using testsupport::childAt;
using testsupport::click;

namespace {

class ScreenshotTest : public querytest::QueryTest {};

// Both windows with the demo data's results; KORVANE_SCREENSHOT_DIR=docs keeps the pictures.
TEST_F(ScreenshotTest, WindowsWithResultsRender) {
    testsupport::loadDemoData();
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");

    auto list = querytest::openWindow<queries::FrmPtSchListMH>("FrmPtSchListMH");
    // Index 4 of the Option1 radio group is checked before the search; the group is addressed by
    // position, so the index must follow the window's button order.
    childAt<QRadioButton>(*list, "Option1", 4)->setChecked(true);
    click(*list, "cmdSch");
    querytest::waitForAllRows(*list);
    // At the window's own size: the columns must be readable as the clerk first sees them.
    QApplication::processEvents();
    const QPixmap listShot = list->grab();
    EXPECT_FALSE(listShot.isNull());

    auto catalogue = querytest::openWindow<queries::FrmSchInfoINa>("FrmSchInfoINa");
    click(*catalogue, "cmdSch");
    querytest::waitForAllRows(*catalogue);
    QApplication::processEvents();
    const QPixmap catalogueShot = catalogue->grab();
    EXPECT_FALSE(catalogueShot.isNull());

    // An unset or empty variable skips only the saving; the null checks above run either way.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(listShot.save(QDir(folder).filePath(QStringLiteral("FrmPtSchListMH.png"))));
        EXPECT_TRUE(catalogueShot.save(QDir(folder).filePath(QStringLiteral("FrmSchInfoINa.png"))));
    }
}

// The four totals and money windows with results, and the stock status report's preview.
TEST_F(ScreenshotTest, TotalsMoneyWindowsAndAReportPreviewRender) {
    testsupport::loadDemoData();
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    std::vector<std::pair<QString, QPixmap>> shots;
    for (const char* name :
         {"FrmStkStaknnf", "FrmPtSchTotalMH", "FrmMoneySchListMH", "FrmMoneySchTotalMH"}) {
        // Opened through the QueryForm base so one loop serves four window types; ASSERT_TRUE ends
        // the whole test if a name does not open.
        auto window = querytest::openWindow<queries::QueryForm>(name);
        ASSERT_TRUE(window) << name;
        click(*window, "cmdSch");
        querytest::waitForAllRows(*window);
        ASSERT_NE(window->Result(), nullptr) << name;
        EXPECT_GT(window->Result()->recordCount(), 0) << name;
        // Resized to 1000×520 before grabbing, unlike the first test, so every picture of this
        // loop has the same size.
        window->resize(1000, 520);
        QApplication::processEvents();
        shots.emplace_back(QString::fromLatin1(name), window->grab());
        // Only the stock status window's cmdDrjc is clicked; the preview it opens is looked up by
        // the name DrJc and grabbed at 900×700 as a fifth picture.
        if (QLatin1String(name) == QLatin1String("FrmPtSchTotalMH")) {
            click(*window, "cmdDrjc");
            report::ReportPreview* preview = report::findPreview(QStringLiteral("DrJc"));
            ASSERT_NE(preview, nullptr);
            preview->resize(900, 700);
            QApplication::processEvents();
            shots.emplace_back(QStringLiteral("DrJc"), preview->grab());
        }
    }
    // Null checks and saving run only after all grabs, each file named from its pair's text plus
    // .png.
    for (const auto& [name, shot] : shots) {
        EXPECT_FALSE(shot.isNull()) << name.toStdString();
        if (!folder.isEmpty()) {
            EXPECT_TRUE(shot.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
        }
    }
}

} // namespace
