/*
 * Checks the four totals and money query windows against the shared fixture plus extra ledger
 * rows. Each case sets filter controls on a fresh window and clicks search, then compares chosen
 * result columns, joined with "|", against expected lines, along with the result label and the
 * active tab. Further tests cover a failed search that keeps the grid and an empty list that
 * exports nothing. They also check that typed filter text reaches the statement only as bound
 * values, the Excel export's headings and cell formats, and caption sets that stay filled until
 * reset.
 */
#include "QueryFixture.h"

#include "queries/CaptionArrays.h"
#include "queries/FrmMoneySchListMH.h"
#include "queries/FrmMoneySchTotalMH.h"
#include "queries/FrmPtSchTotalMH.h"
#include "queries/FrmStkStaknnf.h"
#include "queries/RecordsetModel.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>

using testsupport::child;
using testsupport::childAt;
using testsupport::click;

using querytest::gridColumn;

namespace {

// The shared fixture plus what the totals need: a month boundary on each side of December,
// local money on every row, a part received twice at different prices, a part whose
// adjustments cancel out and two receipts in the same second.
void loadMoneyRows() {
    // The UPDATE runs before the INSERTs, so it prices only the fixture's ledger rows at 10.00,
    // with money 10.00 × min_qty; a receipt of 20 becomes 200.00, as the money list expects for
    // XA12. The new rows carry their own prices. E500 is received as 10 for 100.00 and 30 for
    // 500.00, and F600's +2 and −2 adjustments have NULL money. XA12's out rows of 3 and 1 sit at
    // 2026-11-30 23:59:59 and 2027-01-01 00:00:00.
    testsupport::adminSql(QStringLiteral(
        "UPDATE tb_store SET local_price=10.00, local_money=10.00*min_qty;"
        "INSERT INTO tb_part (part_no, part_name, goods_model, mk_name, safety_num, status) VALUES"
        " ('E500','液压油滤芯','HF-7','东方滤清器',0,'Y'), "
        "('F600','熔断器芯','RT-14','正泰',0,'Y');"
        "INSERT INTO tb_store (id, part_no, staff, actions, min_qty, menu, balance, fill_date, "
        "isbalance, local_price, local_money) VALUES"
        " (8,'XA12','clerk1',2,3,'CK0',17,'2026-11-30 23:59:59','N',10.00,30.00),"
        " (9,'XA12','clerk1',2,1,'CK9',4,'2027-01-01 00:00:00','N',10.00,10.00),"
        " (10,'E500','clerk1',1,10,'RK10',10,'2026-12-09 09:00:00','N',10.00,100.00),"
        " (11,'E500','clerk2',1,30,'RK11',40,'2026-12-09 09:30:00','Y',16.67,500.00),"
        " (12,'F600','clerk1',4,2,'TZ12',2,'2026-12-10 10:00:00','N',NULL,NULL),"
        " (13,'F600','clerk1',4,-2,'TZ13',0,'2026-12-10 11:00:00','Y',NULL,NULL);"));
}

// Rows of a result as "col|col|…" texts, sorted: the totals have no ORDER BY.
QStringList sortedRows(const queries::QueryForm& window, const QStringList& fields) {
    // Looks each field's column up by name on every row and takes displayText, so values compare
    // as the window formats them, for example money as 10.00. A missing result yields an empty
    // list. For unordered runs, expected rows must be written already in this sort order.
    QStringList rows;
    const data::Recordset* rs = window.Result();
    if (!rs)
        return rows;
    for (int row = 0; row < rs->recordCount(); ++row) {
        QStringList cells;
        for (const QString& field : fields)
            cells << rs->displayText(row, rs->columnIndex(field));
        rows << cells.join(QLatin1Char('|'));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// One search case: name labels the trace, and set puts the filter controls of a freshly opened
// window. rows lists the expected "col|col" lines, in the window's own order for ordered runs and
// in std::sort order otherwise.
template <typename Window> struct Case {
    const char* name;
    std::function<void(Window&)> set;
    QStringList rows;
};

// For month 12 the range is 2026-12-01 to 2026-12-31: the first day plus one month is 2027-01-01,
// less one day. The XA12 rows at 23:59:59 on 30 November and midnight on 1 January fall just
// outside it.
template <typename Window> void setMonth(Window& w, int month) {
    child<QCheckBox>(w, "chkDate")->setChecked(true);
    child<QDateEdit>(w, "DTPicker1")->setDate(QDate(2026, month, 1));
    child<QDateEdit>(w, "DTPicker2")->setDate(QDate(2026, month, 1).addMonths(1).addDays(-1));
}

class TotalsAndMoneyTest : public querytest::QueryTest {
protected:
    // The shared fixture loads first because loadMoneyRows prices that fixture's ledger rows and
    // adds rows for parts it holds.
    void SetUp() override {
        QueryTest::SetUp();
        querytest::loadFixture();
        loadMoneyRows();
    }

    // A fresh window per case keeps one case's filters out of the next. An ASSERT failure returns
    // from this helper, so the cases after it do not run. Besides the rows, each case requires no
    // message box, a result label whose count equals the expected row count, and result tab 1.
    // dialogs is cleared so messages do not carry into the next case.
    template <typename Window>
    void runCases(const char* windowName, const QList<Case<Window>>& cases,
                  const QStringList& fields, bool ordered = false) {
        for (const Case<Window>& c : cases) {
            SCOPED_TRACE(c.name);
            auto window = querytest::openWindow<Window>(windowName);
            ASSERT_TRUE(window);
            c.set(*window);
            click(*window, "cmdSch");
            EXPECT_TRUE(dialogs.messages.isEmpty())
                << dialogs.texts().join(QLatin1Char('|')).toStdString();
            ASSERT_NE(window->Result(), nullptr);
            QStringList got;
            // ordered keeps the row order the window's own statement produced.
            if (ordered) {
                const data::Recordset* rs = window->Result();
                for (int row = 0; row < rs->recordCount(); ++row) {
                    QStringList cells;
                    for (const QString& field : fields)
                        cells << rs->displayText(row, rs->columnIndex(field));
                    got << cells.join(QLatin1Char('|'));
                }
            } else {
                got = sortedRows(*window, fields);
            }
            EXPECT_EQ(got, c.rows) << got.join(QStringLiteral(" ; ")).toStdString();
            EXPECT_EQ(child<QLabel>(*window, "lblResult")->text(),
                      QStringLiteral("找到　%1 条记录.").arg(c.rows.size()));
            EXPECT_EQ(window->resultTab(), 1);
            dialogs.clear();
        }
    }
};

// ---------------------------------------------------------------- movement totals

TEST_F(TotalsAndMoneyTest, MovementTotalsSumPerPartAndActionOverTheFilteredRows) {
    using W = queries::FrmStkStaknnf;
    // Builds a setter that only checks Option1 button i. In these cases index 0 yields 入库 rows, 1
    // yields 出库, 2 yields 退库 and 4 every action.
    const auto option = [](int i) {
        return [i](W& w) { childAt<QRadioButton>(w, "Option1", i)->setChecked(true); };
    };
    // Sums traced: XA12 出库 is 19 over all dates (15 + 3 + 1) but 15 for December, since the out
    // rows of 3 and 1 lie on either side of the month. E500 入库 40 is 10 + 30, and F600 调整 0 is +2
    // then −2. With chkMore only each part's current row counts, so E500 shows 30 and F600 −2.
    const QList<Case<W>> cases = {
        {"stock out over December: the month's issues per part",
         [](W& w) {
             childAt<QRadioButton>(w, "Option1", 1)->setChecked(true);
             setMonth(w, 12);
         },
         {"C300|三角带|出库|2", "XA12|深沟球轴承|出库|15"}},
        {"all actions: up to four rows per part",
         option(4),
         {"B2000|骨架油封|入库|8", "B2000|骨架油封|调整|-1", "C300|三角带|入库|3",
          "C300|三角带|出库|2", "C300|三角带|退库|1", "E500|液压油滤芯|入库|40",
          "F600|熔断器芯|调整|0", "XA12|深沟球轴承|入库|20", "XA12|深沟球轴承|出库|19"}},
        {"return", option(2), {"C300|三角带|退库|1"}},
        {"user",
         [](W& w) {
             child<QCheckBox>(w, "chkUser")->setChecked(true);
             // With the user filter on clerk2, E500 入库 drops to 30, the one receipt posted by
             // clerk2.
             querytest::chooseUser(w, QStringLiteral("clerk2"));
         },
         {"C300|三角带|入库|3", "C300|三角带|出库|2", "C300|三角带|退库|1",
          "E500|液压油滤芯|入库|30", "XA12|深沟球轴承|出库|15"}},
        {"at or above safety: only each part's current row",
         [](W& w) { child<QCheckBox>(w, "chkMore")->setChecked(true); },
         {"B2000|骨架油封|调整|-1", "C300|三角带|退库|1", "E500|液压油滤芯|入库|30",
          "F600|熔断器芯|调整|-2"}},
        {"below safety",
         [](W& w) { child<QCheckBox>(w, "chkLess")->setChecked(true); },
         {"XA12|深沟球轴承|出库|15"}},
        {"model",
         [](W& w) {
             child<QCheckBox>(w, "chkMchMod")->setChecked(true);
             child<QLineEdit>(w, "txtMchMod")->setText(QStringLiteral("b-16"));
         },
         {"C300|三角带|入库|3", "C300|三角带|出库|2", "C300|三角带|退库|1"}},
        {"maker, not tested: an empty text keeps every named maker",
         [](W& w) {
             childAt<QRadioButton>(w, "Option1", 0)->setChecked(true);
             // The maker box is checked while txtPartMkName stays empty. The rows equal option 0's
             // receipts, with E500 summed to 40; F600 is absent because it has only 调整 rows.
             child<QCheckBox>(w, "chkPartMkName")->setChecked(true);
         },
         {"B2000|骨架油封|入库|8", "C300|三角带|入库|3", "E500|液压油滤芯|入库|40",
          "XA12|深沟球轴承|入库|20"}},
        {"nothing matches",
         [](W& w) {
             child<QCheckBox>(w, "chkPartName")->setChecked(true);
             child<QLineEdit>(w, "txtPartName")->setText(QStringLiteral("不存在"));
         },
         {}},
    };
    runCases<W>("FrmStkStaknnf", cases, {"part_no", "part_name", "actions", "num"});
}

// ---------------------------------------------------------------- stock status

TEST_F(TotalsAndMoneyTest, StockStatusListsCurrentRowsNewestFirst) {
    using W = queries::FrmPtSchTotalMH;
    // The clock is fixed at 2026-12-06 15:00, so the chkDate case, which uses the clock's day,
    // keeps only B2000's current row.
    clock->set(QDateTime(QDate(2026, 12, 6), QTime(15, 0)));
    // F600's balance 0 equals its safety stock 0, so it lands in the at-or-above case and not
    // below; only XA12's 5 is below.
    const QList<Case<W>> cases = {
        {"no filter: every part with ledger rows, D400 has none",
         [](W&) {},
         {"F600|0", "E500|40", "C300|2", "B2000|7", "XA12|5"}},
        {"today only (the clock's day)",
         [](W& w) { child<QCheckBox>(w, "chkDate")->setChecked(true); },
         {"B2000|7"}},
        {"balance equal to safety stock is at or above",
         [](W& w) { child<QCheckBox>(w, "chkMore")->setChecked(true); },
         {"F600|0", "E500|40", "C300|2", "B2000|7"}},
        {"below", [](W& w) { child<QCheckBox>(w, "chkLess")->setChecked(true); }, {"XA12|5"}},
        {"maker",
         [](W& w) {
             child<QCheckBox>(w, "chkPartMkName")->setChecked(true);
             child<QLineEdit>(w, "txtPartMkName")->setText(QStringLiteral("恒力"));
         },
         {"B2000|7"}},
    };
    // ordered is true: the expected lists give this window's own order, newest row first.
    runCases<W>("FrmPtSchTotalMH", cases, {"Part_NO", "balance"}, true);

    auto window = querytest::openWindow<W>("FrmPtSchTotalMH");
    click(*window, "cmdSch");
    // Columns 6 to 8 are staff, model and maker in the export's heading order. The grid hides them
    // while the export keeps all nine. Column 5 is the operation date.
    for (int column = 6; column <= 8; ++column)
        EXPECT_TRUE(child<QTableView>(*window, "DataGrid1")->isColumnHidden(column)) << column;
    EXPECT_EQ(
        child<QTableView>(*window, "DataGrid1")->model()->headerData(5, Qt::Horizontal).toString(),
        QStringLiteral("操作日期"));
}

TEST_F(TotalsAndMoneyTest, StockStatusEndsAFailedSearchWithoutAMessage) {
    auto window = querytest::openWindow<queries::FrmPtSchTotalMH>("FrmPtSchTotalMH");
    click(*window, "cmdSch");
    ASSERT_EQ(window->Result()->recordCount(), 5);
    // Renaming tb_part makes the second search fail; it is renamed back straight after the click
    // so later tests find the table.
    testsupport::adminSql(QStringLiteral("RENAME TABLE tb_part TO tb_part_gone"));
    click(*window, "cmdSch");
    testsupport::adminSql(QStringLiteral("RENAME TABLE tb_part_gone TO tb_part"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(child<QTableView>(*window, "DataGrid1")->model()->rowCount(), 5)
        << "the grid keeps what it showed";
}

// ---------------------------------------------------------------- money list

TEST_F(TotalsAndMoneyTest, MoneyListOrdersByTimeThenPartNumber) {
    using W = queries::FrmMoneySchListMH;
    // Two extra receipts share 2026-12-09 09:00:00 with E500's row 10. The three rows then tie on
    // time and must come out C300, E500, XA12 by part number.
    testsupport::adminSql(QStringLiteral(
        "INSERT INTO tb_store (id, part_no, staff, actions, min_qty, balance, fill_date, isbalance,"
        " local_price, local_money) VALUES"
        " (14,'XA12','clerk1',1,1,6,'2026-12-09 09:00:00','N',2.50,2.50),"
        " (15,'C300','clerk1',1,1,3,'2026-12-09 09:00:00','N',3.50,3.50)"));
    const QList<Case<W>> cases = {
        {"stock in over December, oldest first, same second by part number",
         [](W& w) {
             childAt<QRadioButton>(w, "Option1", 0)->setChecked(true);
             setMonth(w, 12);
         },
         {"XA12|入库|20|10.00|200.00|2026-12-01 09:00:00",
          "B2000|入库|8|10.00|80.00|2026-12-05 10:00:00",
          "C300|入库|3|10.00|30.00|2026-12-06 12:00:00",
          "C300|入库|1|3.50|3.50|2026-12-09 09:00:00",
          "E500|入库|10|10.00|100.00|2026-12-09 09:00:00",
          "XA12|入库|1|2.50|2.50|2026-12-09 09:00:00",
          "E500|入库|30|16.67|500.00|2026-12-09 09:30:00"}},
        {"model restricts the list",
         [](W& w) {
             // All actions with model text HF: only E500, whose model HF-7 contains it, matches,
             // giving its two receipts in time order.
             childAt<QRadioButton>(w, "Option1", 4)->setChecked(true);
             child<QCheckBox>(w, "chkMchMod")->setChecked(true);
             child<QLineEdit>(w, "txtMchMod")->setText(QStringLiteral("HF"));
         },
         {"E500|入库|10|10.00|100.00|2026-12-09 09:00:00",
          "E500|入库|30|16.67|500.00|2026-12-09 09:30:00"}},
    };
    runCases<W>("FrmMoneySchListMH", cases,
                {"part_no", "actions", "Min_Qty", "local_price", "local_money", "fill_date"}, true);
}

TEST_F(TotalsAndMoneyTest, MoneyListWithoutRowsShowsAnEmptyGridAndExportsNothing) {
    auto window = querytest::openWindow<queries::FrmMoneySchListMH>("FrmMoneySchListMH");
    child<QCheckBox>(*window, "chkPartNo")->setChecked(true);
    child<QComboBox>(*window, "Combo1")->setEditText(QStringLiteral("NO-SUCH"));
    click(*window, "cmdSch");
    // An empty result still installs the caption header. Export then opens no file and raises no
    // message.
    EXPECT_EQ(child<QLabel>(*window, "lblResult")->text(), QStringLiteral("找到　0 条记录."));
    EXPECT_EQ(child<QTableView>(*window, "DataGrid1")->model()->rowCount(), 0);
    EXPECT_EQ(
        child<QTableView>(*window, "DataGrid1")->model()->headerData(0, Qt::Horizontal).toString(),
        window->Captions().value(0))
        << "the header row stays";
    click(*window, "cmdExl");
    EXPECT_TRUE(launches.opened.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// ---------------------------------------------------------------- money totals

TEST_F(TotalsAndMoneyTest, MoneyTotalsSumQuantityAndMoneyWithAnAveragePrice) {
    using W = queries::FrmMoneySchTotalMH;
    // Averages traced: E500 sums 10 + 30 = 40 and 100.00 + 500.00 = 600.00, so its average is
    // 600.00 / 40 = 15.00. B2000's −1 for −10.00 gives 10.00. F600's quantities cancel and its
    // money is NULL, so total money shows empty and the average 0.00. XA12 出库 190.00 is 150.00 +
    // 30.00 + 10.00, because without a date filter the November and January rows count.
    const QList<Case<W>> cases = {
        {"10 for 100.00 and 30 for 500.00",
         [](W& w) {
             childAt<QRadioButton>(w, "Option1", 0)->setChecked(true);
             child<QCheckBox>(w, "chkPartNo")->setChecked(true);
             // E5 is only part of E500's number and still selects E500.
             child<QComboBox>(w, "Combo1")->setEditText(QStringLiteral("E5"));
         },
         {"E500|入库|40|600.00|15.00"}},
        {"a group whose quantities cancel out has average 0",
         [](W& w) { childAt<QRadioButton>(w, "Option1", 3)->setChecked(true); },
         {"B2000|调整|-1|-10.00|10.00", "F600|调整|0||0.00"}},
        {"all actions, one row per part and action word, model restricts",
         [](W& w) {
             childAt<QRadioButton>(w, "Option1", 4)->setChecked(true);
             child<QCheckBox>(w, "chkMchMod")->setChecked(true);
             child<QLineEdit>(w, "txtMchMod")->setText(QStringLiteral("6204"));
         },
         {"XA12|入库|20|200.00|10.00", "XA12|出库|19|190.00|10.00"}},
    };
    runCases<W>("FrmMoneySchTotalMH", cases,
                {"part_no", "actions", "total", "totalMoney", "avgprice"});
}

// ---------------------------------------------------------------- every window

TEST_F(TotalsAndMoneyTest, TypedFilterTextIsDataWhateverItHolds) {
    // Texts that would change a statement's meaning if spliced into it: quotes, % and _ (which
    // LIKE patterns treat as wildcards), backslashes, a trailing quote after CJK, a character
    // outside the BMP, and 2000 characters. None names a part, so each search must return zero
    // rows.
    const QStringList texts = {
        QStringLiteral("x' or '1'='1"),  QStringLiteral("50%"),   QStringLiteral("a_b"),
        QStringLiteral("C:\\\\tmp\\'"),  QStringLiteral("轴承'"), QStringLiteral("🔧扳手"),
        QString(2000, QLatin1Char('Z')),
    };
    for (const char* name :
         {"FrmStkStaknnf", "FrmPtSchTotalMH", "FrmMoneySchListMH", "FrmMoneySchTotalMH"}) {
        auto window = querytest::openWindow<queries::QueryForm>(name);
        ASSERT_TRUE(window) << name;
        for (const QString& text : texts) {
            SCOPED_TRACE(std::string(name) + " " + text.left(20).toStdString());
            // The window is reused across texts; each filter box is checked and each text control
            // overwritten before every search.
            for (QCheckBox* box : {child<QCheckBox>(*window, "chkPartName"),
                                   child<QCheckBox>(*window, "chkPartMkName"),
                                   child<QCheckBox>(*window, "chkMchMod")})
                box->setChecked(true);
            child<QCheckBox>(*window, "chkPartNo")->setChecked(true);
            child<QComboBox>(*window, "Combo1")->setEditText(text);
            child<QLineEdit>(*window, "txtPartName")->setText(text);
            child<QLineEdit>(*window, "txtPartMkName")->setText(text);
            child<QLineEdit>(*window, "txtMchMod")->setText(text);
            click(*window, "cmdSch");
            EXPECT_TRUE(dialogs.messages.isEmpty())
                << dialogs.texts().join(QLatin1Char('|')).toStdString();
            ASSERT_NE(window->Result(), nullptr);
            EXPECT_EQ(window->Result()->recordCount(), 0);
            // One bound value per placeholder: the typed text reaches the server only as
            // parameters.
            EXPECT_EQ(window->lastStatement().sql().count(QLatin1Char('?')),
                      window->lastStatement().params().size());
            // The 2000-Z text would show up as ZZZ if it were pasted into the SQL.
            EXPECT_FALSE(window->lastStatement().sql().contains(QStringLiteral("ZZZ")));
            dialogs.clear();
        }
    }
}

// One window's export check; cells are named as A1-style references, and a null dateCell skips the
// date check.
struct ExportCase {
    const char* window;
    QStringList header;
    const char* numberCell; // a cell that must be a number
    const char* dateCell;   // a cell that must be a date, or null
    QStringList moneyCells; // cells that must show two decimals
};

// The number format of a cell style of an exported workbook ("0.00"), or "" for the general one.
QString numberFormatOf(const QString& xlsx, int style) {
    QXmlStreamReader styles(querytest::unzipPart(xlsx, QStringLiteral("xl/styles.xml")));
    QMap<int, QString> formats{{2, QStringLiteral("0.00")}}; // the built-in one for two decimals
    bool inCellFormats = false;
    int index = 0;
    while (!styles.atEnd()) {
        const auto token = styles.readNext();
        if (token == QXmlStreamReader::EndElement && styles.name() == u"cellXfs")
            inCellFormats = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto a = styles.attributes();
        if (styles.name() == u"numFmt")
            formats.insert(a.value(QLatin1String("numFmtId")).toInt(),
                           a.value(QLatin1String("formatCode")).toString());
        else if (styles.name() == u"cellXfs")
            inCellFormats = true;
        else if (inCellFormats && styles.name() == u"xf" && index++ == style)
            return formats.value(a.value(QLatin1String("numFmtId")).toInt());
    }
    return {};
}

TEST_F(TotalsAndMoneyTest, EveryWindowExportsItsCaptionsAndTypedCells) {
    // Cell letters follow each heading list: D2 is the movement total, and C2 and F2 are stock
    // status's balance and operation date. For the money list, E2 and F2 are unit price and money,
    // with G2 the date. For the money totals, E2 and F2 are total money and average price.
    const QList<ExportCase> cases = {
        {"FrmStkStaknnf", {"物品编码", "物品名称", "操作类型", "出入库总数"}, "D2", nullptr, {}},
        {"FrmPtSchTotalMH",
         {"物品编码", "物品名称", "结存", "位置", "安全库存", "操作日期", "操作人", "产品型号",
          "厂家"},
         "C2",
         "F2",
         {}},
        {"FrmMoneySchListMH",
         {"物品编码", "物品名称", "操作类型", "出入库数量", "折合本位价", "折合本位金", "操作日期",
          "操作人"},
         "F2",
         "G2",
         {"E2", "F2"}},
        {"FrmMoneySchTotalMH",
         {"物品编码", "物品名称", "操作类型", "出入库总数量", "涉及总金额", "平均价格"},
         "F2",
         nullptr,
         {"E2", "F2"}},
    };
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.window);
        // Cleared per case so opened[0] is this window's workbook.
        launches.opened.clear();
        auto window = querytest::openWindow<queries::QueryForm>(c.window);
        click(*window, "cmdSch");
        click(*window, "cmdExl");
        ASSERT_EQ(launches.opened.size(), 1);
        const QString path = launches.opened[0];
        EXPECT_TRUE(querytest::unzipPart(path, QStringLiteral("xl/workbook.xml"))
                        .contains(R"(<sheet name="schResult")"));
        const auto cells = querytest::readSheet(path);
        for (int i = 0; i < c.header.size(); ++i)
            EXPECT_EQ(cells.value(QString(QLatin1Char(char('A' + i))) + QStringLiteral("1")).value,
                      c.header[i])
                << i;
        // The cell right of the last heading must be absent, so the sheet has no extra column.
        EXPECT_FALSE(cells.contains(QString(QLatin1Char(char('A' + c.header.size()))) +
                                    QStringLiteral("1")));
        const auto number = cells.value(QString::fromLatin1(c.numberCell));
        EXPECT_EQ(number.type, QString()) << "numbers are numbers";
        EXPECT_FALSE(number.value.isEmpty());
        if (c.dateCell) {
            const auto date = cells.value(QString::fromLatin1(c.dateCell));
            EXPECT_EQ(date.type, QString());
            // 46000 lies below every 2026 serial date, and a style index of at least 1 gives the
            // cell a non-default format.
            EXPECT_GT(date.value.toDouble(), 46000.0) << "a serial date of 2026";
            EXPECT_GE(date.style, 1);
        }
        // Money stays a number and shows its cents: 10.00, not 10.
        for (const QString& ref : c.moneyCells) {
            const auto money = cells.value(ref);
            EXPECT_EQ(money.type, QString()) << ref.toStdString();
            EXPECT_EQ(numberFormatOf(path, money.style), QStringLiteral("0.00"))
                << ref.toStdString();
        }
        // Column D holds the quantities of both money windows.
        if (!c.moneyCells.isEmpty()) {
            // D2, the quantity, must keep the general format so no decimals are forced on it.
            EXPECT_EQ(numberFormatOf(path, cells.value(QStringLiteral("D2")).style), QString())
                << "quantities stay whole";
        }
    }
}

TEST_F(TotalsAndMoneyTest, LanguageCommandMakesTheMoneyCaptionsFillAgain) {
    auto window = querytest::openWindow<queries::FrmMoneySchTotalMH>("FrmMoneySchTotalMH");
    click(*window, "cmdSch");
    // MoneyTotalCaptions gives the caption array itself, so writing entry 0 shows that later
    // searches reuse it unchanged. It stays that way until resetCaptionSets is called; the search
    // after that shows the proper caption again.
    queries::MoneyTotalCaptions()[0] = QStringLiteral("stale");
    click(*window, "cmdSch");
    EXPECT_EQ(
        child<QTableView>(*window, "DataGrid1")->model()->headerData(0, Qt::Horizontal).toString(),
        QStringLiteral("stale"))
        << "filled once, kept until the language changes";
    ui::resetCaptionSets();
    click(*window, "cmdSch");
    EXPECT_EQ(
        child<QTableView>(*window, "DataGrid1")->model()->headerData(0, Qt::Horizontal).toString(),
        QStringLiteral("物品编码"));
}

} // namespace
