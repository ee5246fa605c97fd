/*
 * Tests the stock-movement list window against the fixture ledger: what each filter selects, the
 * parameterised statement the window keeps, the order in which input checks fail, empty results,
 * header sorting, which columns the chosen option shows, how check boxes enable their inputs, the
 * part-number lookup, database errors, guest rights and opening through the window catalogue. Each
 * test opens a fresh window through open(), sets widgets as a user would, clicks cmdSch and then
 * compares grid columns, labels and the fixture's recorded dialog messages. Rows are identified by
 * their ref_no values, as gridColumn reads them from the grid.
 */
#include "QueryFixture.h"
#include "base/Titles.h"
#include "ui/Widgets.h"
#include "ui/WorkWindows.h"

#include "MdiFrmMain.h"
#include "Startup.h"
#include "queries/CaptionArrays.h"
#include "queries/FrmPtSchListMH.h"
#include "queries/RecordsetModel.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <functional>

using testsupport::child;
using testsupport::childAt;
using testsupport::click;
using testsupport::clickHeader;

using queries::FrmPtSchListMH;
using querytest::gridColumn;

namespace {

// Every test starts with the base setup and the same fixture ledger, so the expected ref_no lists
// hold across tests.
class MovementListTest : public querytest::QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        querytest::loadFixture();
    }

    // Opens the window through a WindowRequest carrying listMode; the mode test below shows that
    // modes 0 to 3 preselect that option and a higher mode selects option 4.
    std::unique_ptr<FrmPtSchListMH> open(short listMode = 0) {
        ui::WindowRequest request(QStringLiteral("FrmPtSchListMH"));
        request.listMode = listMode;
        auto window = querytest::openWindow<FrmPtSchListMH>(request);
        EXPECT_TRUE(window);
        return window;
    }
};

// One row of the filter table: name labels the trace, set applies the filter to a fresh window,
// and refs lists the expected ref_no values in grid order.
struct FilterCase {
    const char* name;
    std::function<void(FrmPtSchListMH&)> set;
    QStringList refs; // ref_no of the rows listed, in grid order
};

// Option index 4 lists every action type, so the other filters in a case narrow the rows on their
// own.
void allActions(FrmPtSchListMH& w) {
    childAt<QRadioButton>(w, "Option1", 4)->setChecked(true);
}

// Each case gets its own window, so no setting carries over from the case before.
TEST_F(MovementListTest, EachFilterListsTheRowsItSelects) {
    const QList<FilterCase> cases = {
        {"nothing ticked", allActions, {"RK2", "TZ1", "RK3", "CK2", "TK1", "RK1", "CK1"}},
        {"stock in",
         [](FrmPtSchListMH& w) { childAt<QRadioButton>(w, "Option1", 0)->setChecked(true); },
         {"RK2", "RK3", "RK1"}},
        {"stock out",
         [](FrmPtSchListMH& w) { childAt<QRadioButton>(w, "Option1", 1)->setChecked(true); },
         {"CK2", "CK1"}},
        {"return",
         [](FrmPtSchListMH& w) { childAt<QRadioButton>(w, "Option1", 2)->setChecked(true); },
         {"TK1"}},
        {"adjustment",
         [](FrmPtSchListMH& w) { childAt<QRadioButton>(w, "Option1", 3)->setChecked(true); },
         {"TZ1"}},
        {"part number is a substring match",
         [](FrmPtSchListMH& w) {
             allActions(w);
             child<QCheckBox>(w, "chkPartNo")->setChecked(true);
             // "A1" matches anywhere in the part number, because the statement binds it as "%A1%".
             child<QComboBox>(w, "Combo1")->setEditText(QStringLiteral("A1"));
         },
         {"RK1", "CK1"}},
        {"user",
         [](FrmPtSchListMH& w) {
             allActions(w);
             child<QCheckBox>(w, "chkUser")->setChecked(true);
             querytest::chooseUser(w, QStringLiteral("clerk2"));
         },
         {"RK3", "CK2", "TK1", "CK1"}},
        {"one day: all of it and nothing of the next midnight",
         [](FrmPtSchListMH& w) {
             allActions(w);
             child<QCheckBox>(w, "chkDate")->setChecked(true);
             // The upper bound is the day after DTPicker2, so posting TZ1, stamped 2026-12-06
             // 00:00:00, falls outside the 5th.
             child<QDateEdit>(w, "DTPicker1")->setDate(QDate(2026, 12, 5));
             child<QDateEdit>(w, "DTPicker2")->setDate(QDate(2026, 12, 5));
         },
         {"RK2", "CK1"}},
        {"at or above safety stock (equal counts)",
         [](FrmPtSchListMH& w) {
             allActions(w);
             // Rows whose count equals the safety stock are included.
             child<QCheckBox>(w, "chkMore")->setChecked(true);
         },
         {"TZ1", "TK1"}},
        {"below safety stock",
         [](FrmPtSchListMH& w) {
             allActions(w);
             child<QCheckBox>(w, "chkLess")->setChecked(true);
         },
         {"CK1"}},
        {"maker",
         [](FrmPtSchListMH& w) {
             allActions(w);
             child<QCheckBox>(w, "chkPartMkName")->setChecked(true);
             child<QLineEdit>(w, "txtPartMkName")->setText(QStringLiteral("轴承"));
         },
         {"RK1", "CK1"}},
        {"model, any letter case",
         [](FrmPtSchListMH& w) {
             allActions(w);
             child<QCheckBox>(w, "chkMchMod")->setChecked(true);
             // Lower-case "tc" still matches the model values.
             child<QLineEdit>(w, "txtMchMod")->setText(QStringLiteral("tc"));
         },
         {"RK2", "TZ1"}},
        {"part name",
         [](FrmPtSchListMH& w) {
             allActions(w);
             child<QCheckBox>(w, "chkPartName")->setChecked(true);
             child<QLineEdit>(w, "txtPartName")->setText(QStringLiteral("油封"));
         },
         {"RK2", "TZ1"}},
        {"filters combine",
         [](FrmPtSchListMH& w) {
             childAt<QRadioButton>(w, "Option1", 0)->setChecked(true);
             child<QCheckBox>(w, "chkUser")->setChecked(true);
             querytest::chooseUser(w, QStringLiteral("clerk1"));
         },
         {"RK2", "RK1"}},
        {"a typed quote is data, not statement text",
         [](FrmPtSchListMH& w) {
             allActions(w);
             child<QCheckBox>(w, "chkPartName")->setChecked(true);
             // The text is bound as a parameter, so it matches no part name and raises no error
             // message.
             child<QLineEdit>(w, "txtPartName")->setText(QStringLiteral("x' or '1'='1"));
         },
         {}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = open();
        c.set(*window);
        click(*window, "cmdSch");
        // Any message here means a check failed; the texts are printed to show which one.
        EXPECT_TRUE(dialogs.messages.isEmpty())
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(gridColumn(*window, QStringLiteral("ref_no")), c.refs);
        // The label reports the number of rows listed, using a full-width space.
        EXPECT_EQ(child<QLabel>(*window, "lblResult")->text(),
                  QStringLiteral("找到　%1 条记录.").arg(c.refs.size()));
        // Clearing the messages keeps one case's dialogs out of the next case's check.
        dialogs.clear();
    }
}

// Option index 1 adds "actions=2" to the statement, and a part-number filter and a date range are
// set so the statement has three parameters.
TEST_F(MovementListTest, LastSqlKeepsTheStatementWithItsValuesAndRunsAgainAlike) {
    auto window = open();
    childAt<QRadioButton>(*window, "Option1", 1)->setChecked(true);
    child<QCheckBox>(*window, "chkPartNo")->setChecked(true);
    child<QComboBox>(*window, "Combo1")->setEditText(QStringLiteral("A1"));
    child<QCheckBox>(*window, "chkDate")->setChecked(true);
    child<QDateEdit>(*window, "DTPicker1")->setDate(QDate(2026, 12, 1));
    child<QDateEdit>(*window, "DTPicker2")->setDate(QDate(2026, 12, 5));
    click(*window, "cmdSch");

    const data::Statement& last = window->lastStatement();
    // The typed value never appears in the SQL text, only in the parameters.
    EXPECT_FALSE(last.sql().contains(QStringLiteral("A1")));
    EXPECT_TRUE(last.sql().contains(
        QStringLiteral(" and a.part_no like ? and actions=2  and a.fill_date>=?")))
        << last.sql().toStdString();
    // The part number is wrapped in %, and DTPicker2's 2026-12-05 becomes 2026-12-06 so the whole
    // last day is included.
    EXPECT_EQ(last.params(),
              (QVariantList{QStringLiteral("%A1%"), QDate(2026, 12, 1), QDate(2026, 12, 6)}));
    // Running the kept statement again returns the same single row, CK1.
    const data::Recordset again = session.db().query(last);
    ASSERT_EQ(again.recordCount(), 1);
    EXPECT_EQ(again.displayText(0, again.columnIndex(QStringLiteral("ref_no"))),
              QStringLiteral("CK1"));
}

// Stamps carry minutes only: postings of one part in the same minute list in the ledger's own
// order, so the balances read as they ran.
TEST_F(MovementListTest, PostingsOfTheSameMinuteListInLedgerOrder) {
    // Three postings of D400 share one minute; their ids 8, 9 and 10 give the ledger order, and
    // the balances 20, 17, 18 follow from +20, -3, +1.
    testsupport::adminSql(QStringLiteral(
        "INSERT INTO tb_store (id, part_no, staff, actions, min_qty, menu, balance, filler, "
        "fill_date, isbalance) VALUES "
        "(8,'D400','clerk1',1,20,'RD1',20,'clerk1','2026-12-09 10:00:00','N'),"
        "(9,'D400','clerk1',2,3,'RD2',17,'clerk1','2026-12-09 10:00:00','N'),"
        "(10,'D400','clerk1',1,1,'RD3',18,'clerk1','2026-12-09 10:00:00','Y')"));
    auto window = open();
    allActions(*window);
    child<QCheckBox>(*window, "chkPartNo")->setChecked(true);
    child<QComboBox>(*window, "Combo1")->setEditText(QStringLiteral("D400"));
    click(*window, "cmdSch");
    EXPECT_EQ(gridColumn(*window, QStringLiteral("ref_no")),
              (QStringList{QStringLiteral("RD1"), QStringLiteral("RD2"), QStringLiteral("RD3")}));
    EXPECT_EQ(gridColumn(*window, QStringLiteral("balance")),
              (QStringList{QStringLiteral("20"), QStringLiteral("17"), QStringLiteral("18")}));
}

// Every filter box is ticked and the dates are reversed, so each check fails in turn until its
// input is fixed.
TEST_F(MovementListTest, InputChecksRunInOrderAndCleanWhatPasses) {
    auto window = open();
    for (QCheckBox* box :
         {child<QCheckBox>(*window, "chkPartNo"), child<QCheckBox>(*window, "chkPartName"),
          child<QCheckBox>(*window, "chkUser"), child<QCheckBox>(*window, "chkDate"),
          child<QCheckBox>(*window, "chkPartMkName"), child<QCheckBox>(*window, "chkMchMod")})
        box->setChecked(true);
    // From-date after to-date makes the date check fail once its turn comes.
    child<QDateEdit>(*window, "DTPicker1")->setDate(QDate(2026, 12, 6));
    child<QDateEdit>(*window, "DTPicker2")->setDate(QDate(2026, 12, 5));

    // Each failing line is fixed in turn; the next search stops at the next line.
    const QList<std::pair<int, std::function<void()>>> steps = {
        {308, [&] { child<QComboBox>(*window, "Combo1")->setEditText(QStringLiteral("A,1")); }},
        {309,
         [&] { child<QLineEdit>(*window, "txtPartName")->setText(QStringLiteral("轴承(甲)")); }},
        {310, [&] { querytest::chooseUser(*window, QStringLiteral("clerk1")); }},
        {311, [&] { child<QDateEdit>(*window, "DTPicker1")->setDate(QDate(2026, 12, 5)); }},
        {319, [&] { child<QLineEdit>(*window, "txtPartMkName")->setText(QStringLiteral("a'b")); }},
        {322, [&] { child<QLineEdit>(*window, "txtMchMod")->setText(QStringLiteral("x")); }},
    };
    // A part number of spaces only is the first input to fail.
    child<QComboBox>(*window, "Combo1")->setEditText(QStringLiteral("   "));
    // Each step expects exactly one message with its text id, then applies the fix so the next
    // click stops at the following check.
    for (const auto& [id, fix] : steps) {
        dialogs.clear();
        click(*window, "cmdSch");
        ASSERT_EQ(dialogs.messages.size(), 1) << id;
        EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, id));
        EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Exclamation);
        // Only the date check (311) uses the window's title; the others use the client title.
        EXPECT_EQ(dialogs.messages[0].title,
                  id == 311 ? window->windowTitle() : QString::fromLatin1(core::kClientTitle));
        // The result tab stays on 0 and Result stays null, showing that no search ran.
        EXPECT_EQ(window->resultTab(), 0) << "a failed check runs no search";
        EXPECT_EQ(window->Result(), nullptr);
        fix();
    }
    dialogs.clear();
    // With every input fixed, the search runs and switches to the result tab.
    click(*window, "cmdSch");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(window->resultTab(), 1);
    // Values that pass are written back cleaned: the comma becomes a full-width comma and the
    // quote becomes a typographic one, while the parentheses stay.
    EXPECT_EQ(child<QComboBox>(*window, "Combo1")->currentText(), QStringLiteral("A，1"));
    EXPECT_EQ(child<QLineEdit>(*window, "txtPartName")->text(), QStringLiteral("轴承(甲)"));
    EXPECT_EQ(child<QLineEdit>(*window, "txtPartMkName")->text(), QStringLiteral("a’b"));
}

TEST_F(MovementListTest, NoRowsShowsTheResultTabAHeaderOnlyGridAndAZeroCount) {
    auto window = open();
    childAt<QRadioButton>(*window, "Option1", 4)->setChecked(true);
    child<QCheckBox>(*window, "chkPartNo")->setChecked(true);
    child<QComboBox>(*window, "Combo1")->setEditText(QStringLiteral("A1"));
    click(*window, "cmdSch");
    // This first search lists two rows, so the empty search that follows must replace them.
    ASSERT_EQ(child<QTableView>(*window, "DataGrid1")->model()->rowCount(), 2);

    child<QComboBox>(*window, "Combo1")->setEditText(QStringLiteral("NOSUCH"));
    click(*window, "cmdSch");
    EXPECT_EQ(child<QTabWidget>(*window, "SSTab1")->currentIndex(), 1);
    EXPECT_EQ(window->resultTab(), 1);
    EXPECT_EQ(child<QTableView>(*window, "DataGrid1")->model()->rowCount(), 0);
    EXPECT_GT(child<QTableView>(*window, "DataGrid1")->model()->columnCount(), 0)
        << "the header row stays";
    // The count label reads 0 rather than keeping the previous 2.
    EXPECT_EQ(child<QLabel>(*window, "lblResult")->text(), QStringLiteral("找到　0 条记录."));

    // The export has nothing to write; the window still holds a result for its report.
    click(*window, "cmdExl");
    // Exporting zero rows writes and shows nothing, yet the empty result stays held.
    EXPECT_TRUE(launches.opened.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_NE(window->Result(), nullptr);
}

TEST_F(MovementListTest, HeaderClicksSortAscendingDescendingAscending) {
    auto window = open();
    childAt<QRadioButton>(*window, "Option1", 4)->setChecked(true);
    click(*window, "cmdSch");
    QHeaderView* header = child<QTableView>(*window, "DataGrid1")->horizontalHeader();
    // This local clickHeader shadows testsupport::clickHeader and sends a real mouse click to the
    // middle of the section.
    auto clickHeader = [&](int column) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    // The grid's column index is taken from the Result recordset, since the grid shows the columns
    // in the recordset's order.
    const int qty = window->Result()->columnIndex(QStringLiteral("min_qty"));
    // The order is numeric, not textual: "-1" comes first and "15" comes after "8".
    const QStringList ascending{"-1", "1", "2", "3", "8", "15", "20"};
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());

    clickHeader(qty);
    EXPECT_EQ(gridColumn(*window, qty), ascending);
    clickHeader(qty);
    EXPECT_EQ(gridColumn(*window, qty), descending);
    clickHeader(qty);
    EXPECT_EQ(gridColumn(*window, qty), ascending);

    // Another column starts ascending again; widths and hidden columns survive the sort.
    const int widthBefore = header->sectionSize(0);
    clickHeader(0);
    // Sorting on a new column starts ascending, whatever order the last column had.
    EXPECT_EQ(gridColumn(*window, 0),
              (QStringList{"B2000", "B2000", "C300", "C300", "C300", "XA12", "XA12"}));
    EXPECT_EQ(header->sectionSize(0), widthBefore);
    EXPECT_TRUE(child<QTableView>(*window, "DataGrid1")->isColumnHidden(11));
}

TEST_F(MovementListTest, SchModePreselectsTheOptionAndTheReasonColumnFollowsIt) {
    // Column 10 holds the reason, shown only for options 3 and 4.
    const int reason = 10;
    for (int mode : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(mode);
        auto window = open(static_cast<short>(mode));
        // Modes 0 to 3 preselect the same option index; mode 7 stands for any higher mode and
        // falls back to option 4.
        const int expected = mode <= 3 ? mode : 4;
        EXPECT_EQ(window->ChosenOption(), expected);
        click(*window, "cmdSch"); // every option lists rows, so the grid is formatted
        ASSERT_GT(child<QTableView>(*window, "DataGrid1")->model()->rowCount(), 0);
        EXPECT_EQ(child<QTableView>(*window, "DataGrid1")->isColumnHidden(reason),
                  expected != 3 && expected != 4);
        // Columns 11 to 13 stay hidden for every option.
        for (int hidden : {11, 12, 13})
            EXPECT_TRUE(child<QTableView>(*window, "DataGrid1")->isColumnHidden(hidden));
    }

    // Changing the option and searching again shows the reason column that option 0 had hidden.
    auto window = open(0);
    click(*window, "cmdSch");
    EXPECT_TRUE(child<QTableView>(*window, "DataGrid1")->isColumnHidden(reason));
    childAt<QRadioButton>(*window, "Option1", 4)->setChecked(true);
    click(*window, "cmdSch");
    EXPECT_FALSE(child<QTableView>(*window, "DataGrid1")->isColumnHidden(reason));
    EXPECT_EQ(child<QTableView>(*window, "DataGrid1")
                  ->model()
                  ->headerData(reason, Qt::Horizontal)
                  .toString(),
              QStringLiteral("调整原因"));
}

TEST_F(MovementListTest, GridTakesCaptionsWidthsAndCentringFromTheDeclaration) {
    auto window = open();
    childAt<QRadioButton>(*window, "Option1", 4)->setChecked(true);
    click(*window, "cmdSch");
    const QAbstractItemModel* model = child<QTableView>(*window, "DataGrid1")->model();
    const QStringList expected{"物品编码", "物品名称", "操作类型", "最小单位数量",
                               "结存",     "是否结存", "位置",     "单号",
                               "记录日期", "操作人",   "调整原因"};
    // The eleven visible columns take their captions from the declaration, and row 0 is centred in
    // every one of them.
    for (int column = 0; column < expected.size(); ++column) {
        EXPECT_EQ(model->headerData(column, Qt::Horizontal).toString(), expected[column]);
        EXPECT_EQ(model->index(0, column).data(Qt::TextAlignmentRole).toInt(),
                  int(Qt::AlignCenter));
    }
    // The three hidden columns still have captions in the declaration.
    EXPECT_EQ(queries::ColumnCaptions().mid(11, 3), (QStringList{"安全库存", "产品型号", "厂家"}));
    // Columns 3 and 8 are at least their declared widths of 800 and 1200 twips, and rows are 300
    // twips high.
    EXPECT_GE(child<QTableView>(*window, "DataGrid1")->columnWidth(3), ui::twips(800));
    EXPECT_GE(child<QTableView>(*window, "DataGrid1")->columnWidth(8), ui::twips(1200));
    EXPECT_EQ(child<QTableView>(*window, "DataGrid1")->verticalHeader()->defaultSectionSize(),
              ui::twips(300));
    // Action word, balance flag and date as the statement and the grid render them.
    EXPECT_EQ(model->index(1, 2).data().toString(), QStringLiteral("调整"));
    EXPECT_EQ(model->index(1, 5).data().toString(), QStringLiteral("是"));
    EXPECT_EQ(model->index(1, 8).data().toString(), QStringLiteral("2026-12-06 00:00:00"));
}

TEST_F(MovementListTest, CheckBoxesDriveTheirInputs) {
    auto window = open();
    EXPECT_FALSE(child<QLineEdit>(*window, "txtPartName")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(*window, "Combo1")->isEnabled());
    EXPECT_FALSE(child<QDateEdit>(*window, "DTPicker1")->isEnabled());
    // The user list starts with nothing chosen and holds only the four active users, so "gone" is
    // absent.
    EXPECT_EQ(child<QComboBox>(*window, "cmbUsers")->currentIndex(), -1);
    EXPECT_EQ(child<QComboBox>(*window, "cmbUsers")->count(), 4)
        << "active users only"; // admin, dkitmuzxw, clerk1, clerk2
    EXPECT_EQ(child<QComboBox>(*window, "cmbUsers")->findText(QStringLiteral("gone")), -1);
    // The start date defaults to the day the test session started.
    EXPECT_EQ(child<QDateEdit>(*window, "DTPicker1")->date(), startedAt.date());

    // Unticking a text filter empties and flattens it; ticking again leaves it empty and focused.
    child<QCheckBox>(*window, "chkPartName")->click();
    EXPECT_TRUE(child<QLineEdit>(*window, "txtPartName")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(*window, "txtPartName")->hasFrame());
    child<QLineEdit>(*window, "txtPartName")->setText(QStringLiteral("轴承"));
    child<QCheckBox>(*window, "chkPartName")->click();
    EXPECT_FALSE(child<QLineEdit>(*window, "txtPartName")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(*window, "txtPartName")->hasFrame());
    EXPECT_TRUE(child<QLineEdit>(*window, "txtPartName")->text().isEmpty());
    child<QCheckBox>(*window, "chkPartName")->click();
    EXPECT_TRUE(child<QLineEdit>(*window, "txtPartName")->text().isEmpty());
    EXPECT_EQ(window->focusWidget(), child<QLineEdit>(*window, "txtPartName"));

    // The part-number box keeps its text while unticked.
    child<QCheckBox>(*window, "chkPartNo")->click();
    child<QComboBox>(*window, "Combo1")->setEditText(QStringLiteral("XA"));
    child<QCheckBox>(*window, "chkPartNo")->click();
    EXPECT_FALSE(child<QComboBox>(*window, "Combo1")->isEnabled());
    EXPECT_EQ(child<QComboBox>(*window, "Combo1")->currentText(), QStringLiteral("XA"));

    // One date box enables both pickers.
    child<QCheckBox>(*window, "chkDate")->click();
    EXPECT_TRUE(child<QDateEdit>(*window, "DTPicker1")->isEnabled());
    EXPECT_TRUE(child<QDateEdit>(*window, "DTPicker2")->isEnabled());

    // The two safety-stock boxes exclude each other.
    child<QCheckBox>(*window, "chkMore")->click();
    EXPECT_TRUE(child<QCheckBox>(*window, "chkMore")->isChecked());
    // Ticking chkLess clears chkMore, and ticking chkMore clears chkLess.
    child<QCheckBox>(*window, "chkLess")->click();
    EXPECT_TRUE(child<QCheckBox>(*window, "chkLess")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(*window, "chkMore")->isChecked());
    child<QCheckBox>(*window, "chkMore")->click();
    EXPECT_TRUE(child<QCheckBox>(*window, "chkMore")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(*window, "chkLess")->isChecked());
}

TEST_F(MovementListTest, PartNumberBoxListsByPrefixAndRejectsUnknownLongNumbers) {
    auto window = open();
    window->activateWindow();
    // Ticking the box moves the focus into the combo box, which the next assertion relies on.
    child<QCheckBox>(*window, "chkPartNo")->click();
    child<QComboBox>(*window, "Combo1")->setEditText(QStringLiteral("b"));
    // Ticking the box put the focus into it, so the key goes where a user's key would go.
    ASSERT_EQ(QApplication::focusWidget(), child<QComboBox>(*window, "Combo1"));
    // Return fills the list with part numbers that start with the typed text, ignoring case, so
    // "b" lists only B2000 and the typed "b" stays.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(child<QComboBox>(*window, "Combo1")->count(), 1);
    EXPECT_EQ(child<QComboBox>(*window, "Combo1")->itemText(0), QStringLiteral("B2000"));
    EXPECT_EQ(child<QComboBox>(*window, "Combo1")->currentText(), QStringLiteral("b"));
    child<QComboBox>(*window, "Combo1")->hidePopup();

    // A prefix that matches nothing leaves the list as it was and says nothing.
    child<QComboBox>(*window, "Combo1")->setEditText(QStringLiteral("Q"));
    // An unmatched one-letter prefix leaves the single item in place and shows no message.
    QTest::keyClick(child<QComboBox>(*window, "Combo1"), Qt::Key_Return);
    EXPECT_EQ(child<QComboBox>(*window, "Combo1")->count(), 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    child<QComboBox>(*window, "Combo1")->setEditText(QStringLiteral("ZZZZZZ"));
    // The unknown six-character number "ZZZZZZ" gets a Critical message, which the one-letter "Q"
    // did not.
    QTest::keyClick(child<QComboBox>(*window, "Combo1"), Qt::Key_Return);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 296));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);

    // An exact number is accepted silently.
    dialogs.clear();
    testsupport::adminSql(
        QStringLiteral("insert into tb_part(part_no,part_name) values('XA1234','测试')"));
    // An existing number is accepted even when typed in lower case.
    child<QComboBox>(*window, "Combo1")->setEditText(QStringLiteral("xa1234"));
    QTest::keyClick(child<QComboBox>(*window, "Combo1"), Qt::Key_Return);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(MovementListTest, DatabaseErrorIsShownAndThePreviousResultStays) {
    auto window = open();
    childAt<QRadioButton>(*window, "Option1", 4)->setChecked(true);
    click(*window, "cmdSch");
    const data::Statement before = window->lastStatement();
    ASSERT_EQ(child<QTableView>(*window, "DataGrid1")->model()->rowCount(), 7);

    // Dropping the table after a good search makes the next search fail in the database.
    testsupport::adminSql(QStringLiteral("drop table tb_store"));
    // The first tab is selected so the test can see that a failed search does not switch to the
    // results.
    child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(0);
    click(*window, "cmdSch");
    ASSERT_EQ(dialogs.messages.size(), 1);
    // A database error carries the fixed client title, not the window's title.
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("KorvaneV5.0"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("tb_store")))
        << dialogs.messages[0].text.toStdString();
    // The failed search leaves the grid's seven rows, the kept statement and the selected tab as
    // they were.
    EXPECT_EQ(child<QTableView>(*window, "DataGrid1")->model()->rowCount(), 7);
    EXPECT_EQ(window->lastStatement(), before);
    EXPECT_EQ(child<QTabWidget>(*window, "SSTab1")->currentIndex(), 0);
}

TEST_F(MovementListTest, GuestCanSearchAndSortButNotExport) {
    // Acts as clerk1 at level 4, the guest in this test.
    actAs(QStringLiteral("clerk1"), 4);
    auto window = open();
    EXPECT_FALSE(child<QPushButton>(*window, "cmdExl")->isEnabled());
    childAt<QRadioButton>(*window, "Option1", 4)->setChecked(true);
    click(*window, "cmdSch");
    EXPECT_EQ(child<QTableView>(*window, "DataGrid1")->model()->rowCount(), 7);
    // Sorting still works for a guest: the first click on column 3 puts "-1" first.
    clickHeader(child<QTableView>(*window, "DataGrid1"), 3);
    EXPECT_EQ(gridColumn(*window, 3).first(), QStringLiteral("-1"));
    // The command refuses a guest even when its button is reached.
    child<QPushButton>(*window, "cmdExl")->setEnabled(true);
    click(*window, "cmdExl");
    EXPECT_TRUE(launches.opened.isEmpty());
}

TEST_F(MovementListTest, OpensFromTheListCommandsThroughTheWindowCatalogue) {
    // The list command opens the window with option 2 preselected, and its captions come from the
    // text table.
    QWidget* opened = ui::openMovementList(2);
    auto* window = qobject_cast<FrmPtSchListMH*>(opened);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ChosenOption(), 2);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("出入库明细查询"));
    EXPECT_EQ(child<QPushButton>(*window, "cmdSch")->text(), QStringLiteral("查询(&S)"))
        << "captions come from the text table";
    EXPECT_EQ(child<QTabWidget>(*window, "SSTab1")->tabText(1), QStringLiteral("查询结果"));

    // Another list command only brings the open window forward; its option stays.
    EXPECT_EQ(ui::openMovementList(0), opened);
    EXPECT_EQ(window->ChosenOption(), 2);
    // QPointer turns null once the window is deleted, which happens only when the deferred
    // deletion is flushed.
    QPointer<QWidget> guard(window);
    click(*window, "cmdCancel");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    // The closed window is no longer found among the work windows.
    EXPECT_EQ(ui::findWorkWindow(QStringLiteral("FrmPtSchListMH")), nullptr);
    // Closes the session's main window and flushes its deferred deletion as well.
    shell::mainWindow(session)->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
