/*
 * Print tests for the query windows' reports. A table of cases opens each window and checks that
 * printing before a search opens nothing. It then runs a search expected to find three fixture
 * rows, finds the preview by report name, and checks its count label and the text pdftotext pulls
 * from its saved PDF. Further tests print through the recorded print dialog, show that a report
 * reruns its statement against the database, check the part and action order of the totals
 * reports, and check that a failing statement prints an empty list marked as failed.
 */
#include "QueryFixture.h"

#include "queries/QueryReports.h"
#include "report/ReportPreview.h"
#include "session/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>

#include <functional>

using testsupport::child;
using testsupport::childAt;
using testsupport::click;

namespace {

// The text of a saved PDF as pdftotext lays it out.
QString pdfText(const QString& path) {
    QProcess process;
    // -layout keeps columns on their printed lines, so headings and totals can be matched as whole
    // strings. "-" sends the text to standard output.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                   QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

queries::QueryReport* openReport(const char* name) {
    // Null when no preview by that name is open, or when its report isn't a QueryReport.
    report::ReportPreview* preview = report::findPreview(QString::fromLatin1(name));
    return preview ? dynamic_cast<queries::QueryReport*>(&preview->report()) : nullptr;
}

class QueryReportsTest : public querytest::QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        querytest::loadFixture();
        // PDFs go into this temporary directory, which is removed with the fixture.
        ASSERT_TRUE(m_out.isValid());
    }
    void TearDown() override {
        // Closes every window left open, previews included, before the database fixture is torn
        // down.
        testsupport::closeAllWindows();
        QueryTest::TearDown();
    }
    QTemporaryDir m_out;
};

struct ReportCase {
    const char* window;
    const char* report;
    // Kept to three rows so that every case prints on a single page.
    std::function<void(queries::QueryForm&)> set; // a search that finds 3 rows
    QStringList printed;                          // title and headings
    const char* count;
};

void stockIn(queries::QueryForm& w) {
    // The first Option1 radio button. The cases that use it expect their search to leave the three
    // ledger rows of the stock-in kind.
    childAt<QRadioButton>(w, "Option1", 0)->setChecked(true);
}

TEST_F(QueryReportsTest, EachWindowPrintsItsReportOfItsLastStatement) {
    const QList<ReportCase> cases = {
        {"FrmPtSchTotalMH",
         "DrJc",
         [](queries::QueryForm&) {},
         {"结存查询清单", "物品编码", "物品名称", "安全库存", "结存", "位置", "操作日期"},
         "共有 3 条记录."},
        {"FrmStkStaknnf",
         "Drhz",
         stockIn,
         {"汇总查询清单", "物品编码", "物品名称", "行为", "出入库数量"},
         "共有 3 条记录."},
        {"FrmSchInfoINa",
         "Drinfo",
         [](queries::QueryForm& w) {
             // Parts entered from 12-01 to 12-06 are XA12, B2000 and C300; D400, entered 11-20,
             // falls outside. This window counts kinds of part, so its label differs from the
             // others.
             child<QCheckBox>(w, "chkDate")->setChecked(true);
             child<QDateEdit>(w, "DTPicker1")->setDate(QDate(2026, 12, 1));
             child<QDateEdit>(w, "DTPicker2")->setDate(QDate(2026, 12, 6));
         },
         {"物品资料清单", "物品编码", "物品名称", "物品说明", "物品型号", "厂商名称", "安全库存",
          "存放位置", "输入日期"},
         "共有 3 种物品."},
        {"FrmMoneySchTotalMH",
         "Drzpd",
         stockIn,
         {"总盘点清单", "物品编码", "物品名称", "行为", "出入库总数量", "涉及总金额", "平均价格"},
         "共有 3 条记录."},
        {"FrmPtSchListMH",
         "Drkmx",
         stockIn,
         {"库存明细清单", "物品编码", "物品名称", "安全库存", "结存", "位置", "操作日期", "行为",
          "数量", "是否结存"},
         "共有 3 条记录."},
        {"FrmMoneySchListMH",
         "Drmpd",
         stockIn,
         {"明细盘点清单", "物品编码", "物品名称", "行为", "数量", "本位单价", "本位金额",
          "操作日期", "操作人"},
         "共有 3 条记录."},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.window);
        auto window = querytest::openWindow<queries::QueryForm>(c.window);
        ASSERT_TRUE(window);
        click(*window, "cmdDrjc");
        // Without a search there is no statement to print, so no preview may open.
        EXPECT_EQ(report::findPreview(QString::fromLatin1(c.report)), nullptr)
            << "print before a search does nothing";

        c.set(*window);
        click(*window, "cmdSch");
        // ASSERT ends the whole test, not just this case, so later windows go unchecked after a
        // failure.
        ASSERT_EQ(window->Result()->recordCount(), 3);
        click(*window, "cmdDrjc");
        queries::QueryReport* printed = openReport(c.report);
        ASSERT_NE(printed, nullptr);
        EXPECT_FALSE(printed->readFailed());
        EXPECT_TRUE(printed->missingColumns().isEmpty())
            << printed->missingColumns().join(u',').toStdString();
        EXPECT_EQ(printed->labelCaption(QStringLiteral("lblret")), QString::fromUtf8(c.count));

        const QString path = m_out.filePath(QString::fromLatin1(c.report) + ".pdf");
        ASSERT_TRUE(printed->savePdf(path));
        const QString text = pdfText(path);
        QStringList expected = c.printed;
        // B2000's part name is in all three-row results here. The footer must read page 1 of 1,
        // and the print date is compared to the minute.
        expected << QStringLiteral("骨架油封") << QString::fromUtf8(c.count)
                 << QStringLiteral("第 1 页，共 1 页")
                 << QStringLiteral("打印日期：") + stamp(0, QStringLiteral("yyyy-MM-dd HH:mm"));
        for (const QString& shown : expected)
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("数据读取失败")));
        // Destroying the window must also close the preview it opened.
        window.reset();
        EXPECT_EQ(report::findPreview(QString::fromLatin1(c.report)), nullptr)
            << "the preview closes with its window";
    }
}

TEST_F(QueryReportsTest, PrintingToAPdfFileReadsBackCleanWithCentsAGapAndTheMoneyTotal) {
    // Prices go on rows 1, 3 and 5, the stock-in rows. Their money sums to 200 + 237.86 + 33.3 =
    // 471.16, the total the list must end with; 10 and 11.1 must print with cents as 10.00 and
    // 11.10.
    testsupport::adminSql(
        QStringLiteral("UPDATE tb_store SET local_price=10, local_money=200 WHERE id=1;"
                       "UPDATE tb_store SET local_price=29.73, local_money=237.86 WHERE id=3;"
                       "UPDATE tb_store SET local_price=11.1, local_money=33.3 WHERE id=5;"));
    auto window = querytest::openWindow<queries::QueryForm>("FrmMoneySchListMH");
    childAt<QRadioButton>(*window, "Option1", 0)->setChecked(true);
    click(*window, "cmdSch");
    ASSERT_EQ(window->Result()->recordCount(), 3);
    click(*window, "cmdDrjc");
    report::ReportPreview* preview = report::findPreview(QStringLiteral("Drmpd"));
    ASSERT_NE(preview, nullptr);

    // The print dialog's "print to file" as PDF, the way the recorder answers it.
    const QString printed = m_out.filePath(QStringLiteral("printed.pdf"));
    // The recorder answers the print dialog with print-to-file at this path; printDialogs counts
    // how many dialogs were shown.
    dialogs.printToPdf = printed;
    preview->cmdPrint_Click();
    ASSERT_EQ(dialogs.printDialogs, 1);
    const QString text = pdfText(printed);
    EXPECT_TRUE(text.contains(QStringLiteral("入库"))) << "found as typed, not as radicals\n"
                                                       << text.toStdString();
    for (const QChar c : text)
        EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF)
            << "radical U+" << QString::number(c.unicode(), 16).toStdString();
    // Money with its cents, the columns apart, and the list's total at its end.
    for (const char* shown : {"200.00", "237.86", "33.30", "11.10", "10.00"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(shown))) << shown;
    // Needs whitespace between the two headings, so the columns aren't run together.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("本位金额\\s+操作日期"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("本位金额合计：471.16"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("共有 3 条记录.")));
}

TEST_F(QueryReportsTest, ReportReadsTheDatabaseAgainNotTheGrid) {
    auto window = querytest::openWindow<queries::QueryForm>("FrmPtSchListMH");
    stockIn(*window);
    click(*window, "cmdSch");
    ASSERT_EQ(window->Result()->recordCount(), 3);
    // Adds a fourth stock-in row after the search. The report must rerun the search's statement
    // and see it, while the grid keeps its three rows.
    testsupport::adminSql(
        QStringLiteral("INSERT INTO tb_store (part_no, staff, actions, min_qty, menu, balance, "
                       "fill_date, isbalance) VALUES "
                       "('D400','clerk1',1,4,'RK9',4,'2026-12-09 09:00:00','Y')"));
    click(*window, "cmdDrjc");
    queries::QueryReport* printed = openReport("Drkmx");
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->dataSource().recordCount(), 4);
    EXPECT_EQ(printed->labelCaption(QStringLiteral("lblret")), QStringLiteral("共有 4 条记录."));
    EXPECT_EQ(child<QTableView>(*window, "DataGrid1")->model()->rowCount(), 3)
        << "the grid keeps its search";

    // Another press replaces the preview and reads again.
    testsupport::adminSql(QStringLiteral("DELETE FROM tb_store WHERE menu='RK9'"));
    // A second press must replace the preview and read the three rows again.
    click(*window, "cmdDrjc");
    printed = openReport("Drkmx");
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->dataSource().recordCount(), 3);
}

TEST_F(QueryReportsTest, TotalsReportsListPartByPartWithActionsInCodeOrder) {
    // A grouped statement states no order of its own; these rows come unordered on purpose.
    const data::Statement unordered(QStringLiteral(
        "select 'XA12' as part_no, 'n' as part_name, '出库' as actions, 1 as num, 1 as total,"
        " 1 as totalmoney, 1 as avgprice"
        " union all select 'B2000', 'n', '调整', 1, 1, 1, 1"
        " union all select 'XA12', 'n', '入库', 1, 1, 1, 1"
        " union all select 'B2000', 'n', '入库', 1, 1, 1, 1"
        " union all select 'C300', 'n', '退库', 1, 1, 1, 1"
        " union all select 'C300', 'n', '出库', 1, 1, 1, 1"));
    // Parts sort by code, B2000 < C300 < XA12. Within a part, actions follow their code order, not
    // the order of the text.
    const QStringList expected{"B2000 入库", "B2000 调整", "C300 出库",
                               "C300 退库",  "XA12 入库",  "XA12 出库"};
    for (const auto kind : {queries::QueryReportKind::Drhz, queries::QueryReportKind::Drzpd}) {
        queries::QueryReport printed(kind);
        // Runs the given statement on the session's database. The report then has to impose its
        // own order.
        printed.DataReport_Initialize(session.db(), unordered);
        ASSERT_FALSE(printed.readFailed()) << printed.name().toStdString();
        const data::Recordset& rows = printed.dataSource();
        QStringList listed;
        for (int row = 0; row < rows.recordCount(); ++row)
            listed << rows.displayText(row, rows.columnIndex(QStringLiteral("part_no"))) + u' ' +
                          rows.displayText(row, rows.columnIndex(QStringLiteral("actions")));
        EXPECT_EQ(listed, expected) << printed.name().toStdString();
    }

    // The window's own statement, with its bound values, runs under the same order.
    auto window = querytest::openWindow<queries::QueryForm>("FrmStkStaknnf");
    child<QCheckBox>(*window, "chkDate")->setChecked(true);
    child<QDateEdit>(*window, "DTPicker1")->setDate(QDate(2026, 12, 1));
    // The range covers every fill date of the seven ledger rows. The report must run the window's
    // statement, with its bound dates, and read all seven without failing.
    child<QDateEdit>(*window, "DTPicker2")->setDate(QDate(2026, 12, 8));
    click(*window, "cmdSch");
    click(*window, "cmdDrjc");
    queries::QueryReport* totals = openReport("Drhz");
    ASSERT_NE(totals, nullptr);
    EXPECT_FALSE(totals->readFailed());
    EXPECT_EQ(totals->dataSource().recordCount(), 7);
}

TEST_F(QueryReportsTest, AFailingStatementPrintsAnEmptyListThatSaysSo) {
    queries::QueryReport printed(queries::QueryReportKind::Drhz);
    // The table doesn't exist, so the read fails. The report must mark it, hold no rows and show
    // no message, yet still save a PDF with its title, a heading, a zero count and the failure
    // text.
    printed.DataReport_Initialize(
        session.db(),
        data::Statement(QStringLiteral("select part_no from no_such_table where part_no like ?"),
                        {QStringLiteral("%A%")}));
    EXPECT_TRUE(printed.readFailed());
    EXPECT_EQ(printed.dataSource().recordCount(), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    const QString path = m_out.filePath(QStringLiteral("failed.pdf"));
    ASSERT_TRUE(printed.savePdf(path));
    const QString text = pdfText(path);
    for (const char* shown : {"汇总查询清单", "物品编码", "共有 0 条记录.", "数据读取失败"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
}

} // namespace
