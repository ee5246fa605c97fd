#include "QueryFixture.h"

#include "queries/FrmPtSchListMH.h"
#include "queries/FrmSchInfoINa.h"
#include "ui/GridColumns.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolTip>

using testsupport::child;
using testsupport::childAt;
using testsupport::click;
using testsupport::clickHeader;

using queries::FrmSchInfoINa;

namespace {

class GridTest : public querytest::QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        querytest::loadFixture();
    }

    static std::unique_ptr<FrmSchInfoINa> searchedCatalogue() {
        auto window = querytest::openWindow<FrmSchInfoINa>("FrmSchInfoINa");
        click(*window, "cmdSch");
        QApplication::processEvents();
        return window;
    }

    // The tool tip a hover over the cell would show; empty when none shows.
    static QString toolTipOver(QTableView* grid, int row, int column) {
        // A tip fades out after a short delay; let the previous one go first.
        QToolTip::hideText();
        QTest::qWait(400);
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QHelpEvent event(QEvent::ToolTip, cell.center(),
                         grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

// At the window's own size no header and no cell of the catalogue is cut, every column keeps at
// least its declared width and the last one reaches the grid's right edge.
TEST_F(GridTest, CatalogueColumnsFitHeadersContentAndFillTheGrid) {
    auto window = searchedCatalogue();
    QTableView* grid = child<QTableView>(*window, "DataGrid1");
    QHeaderView* header = grid->horizontalHeader();
    const QAbstractItemModel* model = grid->model();
    ASSERT_EQ(model->rowCount(), 4);
    const int declared[] = {700, 900, 900, 600, 600, 600, 800, 1300, 800};
    int last = -1;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid->isColumnHidden(column))
            continue;
        last = column;
        const int width = grid->columnWidth(column);
        EXPECT_GE(width, ui::twips(declared[column])) << column;
        EXPECT_GE(width, header->sectionSizeHint(column)) << "header cut: " << column;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString text = model->index(row, column).data().toString();
            EXPECT_LE(ui::cellTextWidth(grid, text), width) << text.toStdString();
        }
    }
    ASSERT_GE(last, 0);
    grid->horizontalScrollBar()->setValue(0);
    ASSERT_LE(header->length(), grid->viewport()->width()) << "the catalogue fits its window";
    EXPECT_EQ(header->sectionViewportPosition(last) + header->sectionSize(last),
              grid->viewport()->width());
}

// A name too long for any sensible column is cut and shows itself whole on hover; a cell that
// fits shows no tip. Content measuring stops after the sampled rows.
TEST_F(GridTest, CutCellShowsItsWholeTextAsToolTip) {
    const QString longName =
        QString(QStringLiteral("很长的物品名称")).repeated(14); // 98 of the column's 100 characters
    testsupport::adminSql(
        QStringLiteral("INSERT INTO tb_part (part_no, part_name, safety_num, status, indate, "
                       "filler) VALUES ('A-LONG', '%1', 1, 'Y', '2026-12-01', 'admin')")
            .arg(longName));
    auto window = searchedCatalogue();
    QTableView* grid = child<QTableView>(*window, "DataGrid1");
    ASSERT_EQ(grid->model()->index(0, 1).data().toString(), longName);
    EXPECT_LT(grid->columnWidth(1), ui::cellTextWidth(grid, longName));
    EXPECT_EQ(toolTipOver(grid, 0, 1), longName);
    EXPECT_EQ(toolTipOver(grid, 1, 1), QString());
}

// A width the clerk gives a column survives new searches and sorting for the window's life.
TEST_F(GridTest, ColumnWidthsTheUserSetAreKept) {
    auto window = searchedCatalogue();
    QHeaderView* header = child<QTableView>(*window, "DataGrid1")->horizontalHeader();
    header->resizeSection(1, 41);
    header->resizeSection(4, 222);
    clickHeader(child<QTableView>(*window, "DataGrid1"), 4);
    child<QCheckBox>(*window, "chkPartNo")->setChecked(true);
    child<QComboBox>(*window, "Combo1")->setEditText(QStringLiteral("C3"));
    click(*window, "cmdSch");
    ASSERT_EQ(child<QTableView>(*window, "DataGrid1")->model()->rowCount(), 1);
    EXPECT_EQ(header->sectionSize(1), 41);
    EXPECT_EQ(header->sectionSize(4), 222);
    EXPECT_GE(header->sectionSize(0), ui::twips(700)) << "other columns are fitted as before";
}

// The arrow follows the sort: ascending, then descending on the same column, moving with the
// column clicked, and gone once a search shows rows in the statement's order again.
TEST_F(GridTest, SortArrowShowsTheTrueOrder) {
    auto window = querytest::openWindow<queries::FrmPtSchListMH>("FrmPtSchListMH");
    childAt<QRadioButton>(*window, "Option1", 4)->setChecked(true);
    click(*window, "cmdSch");
    QHeaderView* header = child<QTableView>(*window, "DataGrid1")->horizontalHeader();
    EXPECT_FALSE(header->isSortIndicatorShown());

    clickHeader(child<QTableView>(*window, "DataGrid1"), 0);
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeader(child<QTableView>(*window, "DataGrid1"), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(querytest::gridColumn(*window, 0).front(), QStringLiteral("XA12"));
    clickHeader(child<QTableView>(*window, "DataGrid1"), 4);
    EXPECT_EQ(header->sortIndicatorSection(), 4);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

    click(*window, "cmdSch");
    EXPECT_FALSE(header->isSortIndicatorShown()) << "rows are back in the statement's order";
    window->rereadRows();
    EXPECT_FALSE(header->isSortIndicatorShown());
}

} // namespace
