/*
 * Builds the printed report of each query window from one static declaration per report kind: its
 * title, count wording, page orientation, columns and an optional money total. The constructor
 * lays out five sections from that declaration: report header, page header with the column
 * headings, a detail band with one field per column, page footer, and report footer.
 * DataReport_Initialize must run afterwards. It reads the window's last statement, binds each
 * field to its statement column and fills the date, count, failure and total lines.
 * showQueryReport does both steps, replaces any open preview of the same name, and shows the new
 * one.
 */
#include "queries/QueryReports.h"
#include "session/Session.h"

#include "base/Clock.h"
#include "base/Money.h"
#include "data/DbError.h"
#include "queries/QueryRules.h"
#include "report/ReportPreview.h"

#include <QPageLayout>
#include <QPageSize>

namespace queries {

namespace {

using report::SectionKind;
using report::TextStyle;

// One printed column: the detail field, the column of the statement it prints, its heading and
// its width in millimetres.
struct ReportColumn {
    // Name of the detail-band field that prints the value; bindField later links this name to
    // `column`.
    const char* field;
    // Statement column the field is bound to; isMoneyColumn is asked about this name, not the
    // field's.
    const char* column;
    const char* heading;
    // Full slot width, gap included: the left edge advances by this amount, but the field is drawn
    // kColumnGapMm narrower unless it is the last column.
    double widthMm;
    bool right = false; // numbers line up on the right
};

// Everything that sets one report kind apart from the others; declarations are
// aggregate-initialised by position, so the trailing booleans and pointers must follow the member
// order.
struct ReportDeclaration {
    const char* name;
    // Used both as the preview caption and as the text of the centred header label.
    const char* title;
    // Appended after the row count in the report footer's count line.
    const char* countSuffix;
    // True switches to A4 landscape with 15 mm margins; false keeps the page layout Report sets by
    // default.
    bool landscape;
    // At most nine columns, since each heading takes the kHeadingSlots entry at its own position.
    std::vector<ReportColumn> columns;
    // Grouped totals, whose statement states no order, print part by part; the others print
    // in their statement's own order.
    bool partByPart = false;
    // A money column whose sum the report footer prints after this text; null: no total line.
    const char* totalColumn = nullptr;
    // Printed directly before the formatted total; used only when totalColumn is set.
    const char* totalText = nullptr;
};

// Room between neighbouring columns, so a number that ends at its column's right edge never runs
// into the text of the next column.
constexpr double kColumnGapMm = 3.5;

// The heading labels are layout slots, filled left to right.
const char* const kHeadingSlots[] = {"lblPartNo",  "lblPartName", "lblbalance",
                                     "lblSafeNum", "Label1",      "Label2",
                                     "Label3",     "Label4",      "Label5"};

// Each declaration is a function-local static built on the first call, so the returned reference
// stays valid for the program's lifetime.
const ReportDeclaration& declarationOf(QueryReportKind kind) {
    // Portrait; the widths sum to 28+44+20+18+30+40 = 180 mm.
    static const ReportDeclaration drJc{"DrJc",
                                        "结存查询清单",
                                        " 条记录.",
                                        false,
                                        {{"t0", "part_no", "物品编码", 28},
                                         {"t1", "part_name", "物品名称", 44},
                                         {"t2", "safety_num", "安全库存", 20, true},
                                         {"t3", "balance", "结存", 18, true},
                                         {"t4", "location", "位置", 30},
                                         {"t5", "fill_date", "操作日期", 40}}};
    // The trailing true is partByPart, so this statement is rewritten by partByPartStatement
    // before it runs; widths sum to 180 mm.
    static const ReportDeclaration drhz{"Drhz",
                                        "汇总查询清单",
                                        " 条记录.",
                                        false,
                                        {{"t0", "part_no", "物品编码", 40},
                                         {"t1", "part_name", "物品名称", 70},
                                         {"t2", "actions", "行为", 30},
                                         {"t3", "num", "出入库数量", 40, true}},
                                        true};
    // Landscape; the widths sum to 267 mm, which is exactly A4's 297 mm minus the two 15 mm
    // margins.
    static const ReportDeclaration drinfo{"Drinfo",
                                          "物品资料清单",
                                          " 种物品.",
                                          true,
                                          {{"t0", "part_no", "物品编码", 28},
                                           {"t1", "part_name", "物品名称", 42},
                                           {"t2", "part_desc", "物品说明", 44},
                                           {"t3", "goods_model", "物品型号", 28},
                                           {"t4", "mk_name", "厂商名称", 38},
                                           {"t5", "safety_num", "安全库存", 20, true},
                                           {"t6", "location", "存放位置", 28},
                                           {"t7", "indate", "输入日期", 39}}};
    // Also read part by part; widths again sum to 180 mm for the portrait page.
    static const ReportDeclaration drzpd{"Drzpd",
                                         "总盘点清单",
                                         " 条记录.",
                                         false,
                                         {{"t0", "part_no", "物品编码", 28},
                                          {"t1", "part_name", "物品名称", 44},
                                          {"t2", "actions", "行为", 18},
                                          {"t3", "total", "出入库总数量", 30, true},
                                          {"t4", "totalmoney", "涉及总金额", 30, true},
                                          {"t5", "avgprice", "平均价格", 30, true}},
                                         true};
    // Nine columns, so all nine heading slots are used; the last three fields are named T100 to
    // T102 rather than t6 to t8.
    static const ReportDeclaration drkmx{"Drkmx",
                                         "库存明细清单",
                                         " 条记录.",
                                         true,
                                         {{"t0", "part_no", "物品编码", 28},
                                          {"t1", "part_name", "物品名称", 42},
                                          {"t2", "safety_num", "安全库存", 22, true},
                                          {"t3", "balance", "结存", 18, true},
                                          {"t4", "location", "位置", 30},
                                          {"t5", "fill_date", "操作日期", 40},
                                          {"T100", "actions", "行为", 18},
                                          {"T101", "min_qty", "数量", 18, true},
                                          {"T102", "isbalance", "是否结存", 20}}};
    // After the columns, false is partByPart, followed by the total column and its text; this is
    // the only declaration with a footer total.
    static const ReportDeclaration drmpd{"Drmpd",
                                         "明细盘点清单",
                                         " 条记录.",
                                         true,
                                         {{"t0", "part_no", "物品编码", 28},
                                          {"t1", "part_name", "物品名称", 46},
                                          {"t2", "actions", "行为", 18},
                                          {"t3", "min_qty", "数量", 20, true},
                                          {"t4", "local_price", "本位单价", 30, true},
                                          {"t5", "local_money", "本位金额", 32, true},
                                          {"t6", "fill_date", "操作日期", 40},
                                          {"t7", "staff", "操作人", 26}},
                                         false,
                                         "local_money",
                                         "本位金额合计："};
    // Nine columns summing to 242 mm on the landscape page.
    static const ReportDeclaration drLedgerCheck{"DrLedgerCheck",
                                                 "账目自检清单",
                                                 " 种物品.",
                                                 true,
                                                 {{"t0", "part_no", "物品编码", 28},
                                                  {"t1", "part_name", "物品名称", 44},
                                                  {"t2", "first_id", "首个错误记录", 26, true},
                                                  {"t3", "stored_balance", "记录结存", 24, true},
                                                  {"t4", "expected_balance", "应有结存", 24, true},
                                                  {"t5", "marks", "结存标记数", 24, true},
                                                  {"t6", "mark_on_last", "标记在末条", 24},
                                                  {"t7", "balance_breaks", "结存错误数", 24, true},
                                                  {"t8", "registered", "物品已登记", 24}}};
    // The change column takes 144 mm of the 266 mm total, leaving the rest to the short key
    // fields.
    static const ReportDeclaration drAudit{"DrAudit",
                                           "审计记录清单",
                                           " 条记录.",
                                           true,
                                           {{"t0", "at", "时间", 40},
                                            {"t1", "user_name", "用户", 20},
                                            {"t2", "tbl", "对象", 26},
                                            {"t3", "op", "操作", 14},
                                            {"t4", "row_key", "记录", 22},
                                            {"t5", "changes", "变更内容", 144}}};
    switch (kind) {
    case QueryReportKind::DrAudit:
        return drAudit;
    case QueryReportKind::DrLedgerCheck:
        return drLedgerCheck;
    case QueryReportKind::DrJc:
        return drJc;
    case QueryReportKind::Drhz:
        return drhz;
    case QueryReportKind::Drinfo:
        return drinfo;
    case QueryReportKind::Drzpd:
        return drzpd;
    case QueryReportKind::Drkmx:
        return drkmx;
    case QueryReportKind::Drmpd:
        break;
    }
    // Drmpd breaks out to this return, and so does any value the switch does not list, so the
    // function always returns a declaration.
    return drmpd;
}

} // namespace

// The name is plain ASCII, read as Latin-1; showQueryReport also uses it as the key when looking
// up an open preview.
QString reportNameOf(QueryReportKind kind) {
    return QString::fromLatin1(declarationOf(kind).name);
}

// A linear scan of eight exact, case-sensitive window names; `kind` is written only on a match and
// left as it was when false is returned.
bool reportOfWindow(const QString& windowName, QueryReportKind& kind) {
    static const std::pair<const char*, QueryReportKind> owners[] = {
        {"FrmPtSchTotalMH", QueryReportKind::DrJc},
        {"FrmStkStaknnf", QueryReportKind::Drhz},
        {"FrmSchInfoINa", QueryReportKind::Drinfo},
        {"FrmMoneySchTotalMH", QueryReportKind::Drzpd},
        {"FrmPtSchListMH", QueryReportKind::Drkmx},
        {"FrmMoneySchListMH", QueryReportKind::Drmpd},
        {"FrmLedgerCheck", QueryReportKind::DrLedgerCheck},
        {"FrmAuditSch", QueryReportKind::DrAudit},
    };
    for (const auto& [window, report] : owners) {
        if (windowName == QLatin1String(window)) {
            kind = report;
            return true;
        }
    }
    return false;
}

QueryReport::QueryReport(QueryReportKind kind)
    : Report(reportNameOf(kind))
    , m_kind(kind) {
    const ReportDeclaration& d = declarationOf(kind);
    // Only landscape declarations change the layout; portrait ones keep Report's default page.
    if (d.landscape) {
        setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                  QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    }
    setCaption(QString::fromUtf8(d.title));
    // Read after the page layout is set, so landscape reports lay their full-width labels and
    // lines across the wider page.
    const double width = printableWidth();
    const TextStyle head{16, true, Qt::AlignCenter};
    const auto headingStyle = [](bool right) {
        return TextStyle{10.5, true, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter};
    };
    const auto cellStyle = [](bool right) {
        return TextStyle{10, false, (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter};
    };

    addSection(QStringLiteral("Sec1"), SectionKind::ReportHeader, 18)
        .addLabel(QStringLiteral("lblHead"), QRectF(0, 2, width, 12), QString::fromUtf8(d.title),
                  head);
    report::Section& sec2 = addSection(QStringLiteral("Sec2"), SectionKind::PageHeader, 10);
    report::Section& sec3 = addSection(QStringLiteral("Sec3"), SectionKind::Detail, 7);
    // Running left edge in millimetres, advanced by each column's full width.
    double left = 0;
    for (std::size_t i = 0; i < d.columns.size(); ++i) {
        const ReportColumn& c = d.columns[i];
        // The last column has no neighbour to keep off.
        const bool last = i + 1 == d.columns.size();
        // For example, DrJc's first column is 28 mm wide: its cell spans 0 to 24.5 mm and the next
        // column starts at 28 mm. The last column, fill_date, keeps its full 40 mm from 140 mm.
        const QRectF rect(left, 0.5, c.widthMm - (last ? 0 : kColumnGapMm), 6);
        // The heading sits 0.5 mm lower than the cell and takes the slot name at the column's
        // index.
        sec2.addLabel(QString::fromLatin1(kHeadingSlots[i]), rect.translated(0, 0.5),
                      QString::fromUtf8(c.heading), headingStyle(c.right));
        // The field starts with empty text until bindField; its money flag comes from the
        // statement column name.
        sec3.addField(QString::fromLatin1(c.field), rect, {}, cellStyle(c.right)).money =
            isMoneyColumn(QString::fromLatin1(c.column));
        left += c.widthMm;
    }
    // Rule under the headings, 9.5 mm down the 10 mm page header.
    sec2.addLine(QStringLiteral("Line1"), QRectF(0, 9.5, width, 0));
    report::Section& sec4 = addSection(QStringLiteral("Sec4"), SectionKind::PageFooter, 10);
    // Empty until DataReport_Initialize writes the print date into it.
    sec4.addLabel(QStringLiteral("lblDate"), QRectF(0, 3, 70, 6), {},
                  TextStyle{9, false, Qt::AlignLeft | Qt::AlignVCenter});
    // Spans the whole width and is centred, so it shares the line with the 70 mm date label on the
    // left.
    sec4.addLabel(QStringLiteral("lblPage"), QRectF(0, 3, width, 6),
                  QStringLiteral("第 %p 页，共 %P 页"), TextStyle{9, false, Qt::AlignCenter});
    report::Section& sec5 = addSection(QStringLiteral("Sec5"), SectionKind::ReportFooter, 16);
    sec5.addLine(QStringLiteral("Line2"), QRectF(0, 1, width, 0));
    // Count line, filled in DataReport_Initialize once the rows are known.
    sec5.addLabel(QStringLiteral("lblret"), QRectF(0, 2, width, 6), {});
    // Hidden at 9 mm, the same place as lblTotal; the total is hidden whenever this line is shown,
    // so the two never overlap.
    report::Control& failed =
        sec5.addLabel(QStringLiteral("lblFailed"), QRectF(0, 9, width, 6), {});
    failed.visible = false;
    // Created exactly when the declaration names a total column, which is the same test
    // DataReport_Initialize uses before looking it up.
    if (d.totalColumn)
        sec5.addLabel(QStringLiteral("lblTotal"), QRectF(0, 9, width, 6), {});
}

void QueryReport::DataReport_Initialize(data::Connection& conn, const data::Statement& lastSql,
                                        const RowReader& read) {
    const ReportDeclaration& d = declarationOf(m_kind);
    // Cleared on every call, so a second initialisation does not keep an earlier failure.
    m_readFailed = false;
    // The date of the reading: the list shows the database as it was then.
    setLabelCaption(QStringLiteral("lblDate"),
                    QStringLiteral("打印日期：") +
                        core::clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    // Grouped totals get the rewritten statement; all other reports run the window's statement
    // unchanged.
    const data::Statement statement = d.partByPart ? partByPartStatement(lastSql) : lastSql;
    try {
        // A supplied reader takes precedence over `conn`; only DbError is caught below, so any
        // other exception from either path leaves this function.
        if (read)
            setDataSource(read(statement));
        else
            setDataSource(runSearch(conn, statement));
    } catch (const data::DbError& error) {
        // Nothing of a failed read is printed: an empty list says so instead of looking complete.
        m_readFailed = true;
        // An empty recordset makes the count line read zero and leaves no detail rows.
        setDataSource(data::Recordset());
        // The constructor always adds lblFailed, so the lookup has a control to return.
        report::Control* failed = control(QStringLiteral("lblFailed"));
        failed->caption = QStringLiteral("数据读取失败，清单无法列出：") + error.description();
        failed->visible = true;
    }
    // Binding runs after the data source is set on both paths, including the empty recordset of a
    // failed read.
    for (const ReportColumn& c : d.columns)
        bindField(QString::fromLatin1(c.field), QString::fromLatin1(c.column));
    // For example, 12 rows with DrJc's suffix give the count line "共有 12 条记录.".
    setLabelCaption(QStringLiteral("lblret"), QStringLiteral("共有 ") +
                                                  QString::number(dataSource().recordCount()) +
                                                  QString::fromUtf8(d.countSuffix));
    if (d.totalColumn) {
        // lblTotal exists here because the constructor adds it under the same totalColumn test.
        report::Control* total = control(QStringLiteral("lblTotal"));
        total->caption =
            QString::fromUtf8(d.totalText) + columnTotal(QString::fromLatin1(d.totalColumn));
        // A failed read says so on that line; a total of nothing would look like a result.
        total->visible = !m_readFailed;
    }
    // Called last, after the data source and every caption have changed.
    invalidate();
}

// A missing column gives index -1, so the loop never runs and the text of a zero sum is returned.
QString QueryReport::columnTotal(const QString& column) const {
    const data::Recordset& rows = dataSource();
    const int index = rows.columnIndex(column);
    core::Money sum;
    for (int row = 0; index >= 0 && row < rows.recordCount(); ++row) {
        // Null cells add nothing, so they are neither counted as zero nor treated as errors.
        if (rows.isNull(row, index))
            continue;
        // Parses the cell's display text to two decimals. For example, "1.50", a null and "2.25"
        // sum to 3.75. Any unparsable text or failed addition ends the loop with "—".
        const std::optional<core::Money> amount =
            core::Money::parse(rows.displayText(row, index), 2);
        const std::optional<core::Money> added = amount ? sum.plus(*amount) : std::nullopt;
        // An amount that cannot be counted exactly leaves no total rather than a wrong one.
        if (!added)
            return QStringLiteral("—");
        sum = *added;
    }
    return sum.moneyText();
}

report::ReportPreview* showQueryReport(QueryReportKind kind, const core::Session& session,
                                       const data::Statement& lastSql, QWidget* owner,
                                       const RowReader& read) {
    // A new report object reads the database again, as a freshly created report does.
    auto printed = std::make_unique<QueryReport>(kind);
    printed->DataReport_Initialize(session.db(), lastSql, read);
    // Deletes any open preview under this report's name; deleting a null pointer does nothing.
    delete report::findPreview(reportNameOf(kind));
    // Ownership of the report moves into showPreview.
    return report::showPreview(session, std::move(printed), owner);
}

} // namespace queries
