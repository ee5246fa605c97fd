/*
 * Posts four movements of one part a minute apart, then opens the movement list, searches, and
 * double-clicks the first listed row, which must open the stock-in correction window. It starts an
 * edit with a new quantity and checks that the effect line is filled. It then checks that the
 * window can be grabbed as a picture. The picture is written only when the environment names a
 * folder.
 */
#include "CorrectionsWindowFixture.h"

#include "MdiFrmMain.h"
#include "corrections/CorrectionWindow.h"
#include "corrections/CorrectionsWindows.h"
#include "queries/FrmPtSchListMH.h"
#include "ui/WorkWindows.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>

namespace correctiontest {
namespace {

// The stock-in correction in edit mode with its effect line, opened from the movement list;
// KORVANE_SCREENSHOT_DIR=docs keeps the picture.
TEST_F(CorrectionsWindowTest, StockInCorrectionInEditModeRenders) {
    addPart(QStringLiteral("BRG-6204"));
    post(Action::StockIn, QStringLiteral("BRG-6204"), 20, QStringLiteral("RK-2026-118"));
    // Each pause moves the fixture's clock on, so every posting gets its own time for the list to
    // order by.
    clock->sleep(60000);
    post(Action::StockOut, QStringLiteral("BRG-6204"), 12, QStringLiteral("CK-2026-301"));
    clock->sleep(60000);
    post(Action::StockOut, QStringLiteral("BRG-6204"), 6, QStringLiteral("CK-2026-305"));
    clock->sleep(60000);
    post(Action::StockIn, QStringLiteral("BRG-6204"), 10, QStringLiteral("RK-2026-121"));

    shell::MdiFrmMain* main = shell::mainWindow(session);
    main->resize(1100, 700);
    main->show();
    auto* list = qobject_cast<queries::FrmPtSchListMH*>(ui::openMovementList(0));
    ASSERT_NE(list, nullptr);
    // Rows appear in the grid only after the search button runs the query.
    testsupport::click(*list, QStringLiteral("cmdSch"));
    testsupport::doubleClickRow(testsupport::child<QTableView>(*list, QStringLiteral("DataGrid1")),
                                0);
    auto* window = dynamic_cast<corrections::CorrectionWindow*>(
        ui::findWorkWindow(QStringLiteral("FrmPtINEditDel")));
    ASSERT_NE(window, nullptr);
    window->cmdEdit_Click();
    window->txtQty->setText(QStringLiteral("14"));
    // Pending events run here so the label and the grabbed picture reflect the typed quantity.
    QApplication::processEvents();
    EXPECT_FALSE(window->lblEffect->text().isEmpty());
    const QPixmap shot = window->grab();
    EXPECT_FALSE(shot.isNull());

    // With the variable unset or empty nothing is written, and the test checks only that the grab
    // produced a picture.
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(shot.save(QDir(folder).filePath(QStringLiteral("FrmPtINEditDel.png"))));
    }
}

} // namespace
} // namespace correctiontest
