/*
 * Builds the printable list of parts below safety stock and shows it in a preview window. The
 * constructor lays out five sections in millimetres on the shared column positions: report header,
 * page header, detail, page footer and report footer. Every caption starts empty.
 * DataReport_Initialize then sets the captions in the session's language, reads the rows, binds
 * the detail fields to row columns and writes the row count into the footer. showDrWarning runs
 * that step and reports a database failure instead of showing the list. It also brings forward a
 * preview already open under the report's name, and rebuilds the list when the session's language
 * changes.
 */
#include "DrWarning.h"

#include "base/Clock.h"
#include "data/DbError.h"
#include "ledger/Posting.h"
#include "report/ReportPreview.h"
#include "session/Session.h"
#include "ui/Dialogs.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"

#include <QPointer>
#include <QWidget>

namespace shell {

namespace {

using report::SectionKind;
using report::TextStyle;

// Column positions in millimetres across the 180 mm printable width of A4 portrait; each column
// ends a gap before the next one starts, so neighbouring texts never run together.
constexpr double kGap = 3.5;
// Example: the part number column spans 0 to 44.5 mm, which leaves 3.5 mm before the name column
// starts at 48.
constexpr double kNoLeft = 0, kNoWidth = 48 - kGap;
constexpr double kNameLeft = 48, kNameWidth = 76 - kGap;
constexpr double kBalanceLeft = 124, kBalanceWidth = 28 - kGap;
// Balance ends at 148.5 mm; the safety column is last on the row, has no gap and ends exactly at
// 180.
constexpr double kSafetyLeft = 152, kSafetyWidth = 28;

// Holds one language's texts; the brace lists in captionsFor fill it by position, so the field
// order here must match theirs.
struct Captions {
    const char* partNo;
    const char* partName;
    const char* balance;
    const char* safeNum;
    const char* caption;
    const char* head;
    const char* page;
    const char* printed;
    const char* count; // the footer's count line; %1 the number of parts listed
};

// Index 1 gives English and 2 the simplified set; any other value, 0 or out of range included,
// gives the traditional set, the same rule the main window uses for its language check marks.
const Captions& captionsFor(int langIndex) {
    // Function-local statics are built on the first call and returned by reference, so the
    // reference stays valid for the rest of the program.
    static const Captions english{"Part No",
                                  "Part Name",
                                  "Balance",
                                  "Safe Num",
                                  "Report of Less Than Safety Store.",
                                  "Less Than Safety Store List",
                                  "Page %p of %P",
                                  "Printed: ",
                                  "%1 part(s) listed."};
    static const Captions simplified{"物品编码",
                                     "物品名称",
                                     "结存",
                                     "安全设置",
                                     "低于安全库存设置清单",
                                     "低于安全库存设置清单",
                                     "第 %p 页，共 %P 页",
                                     "打印日期：",
                                     "共有 %1 条记录."};
    static const Captions traditional{"物品編碼",
                                      "物品名稱",
                                      "結存",
                                      "安全設置",
                                      "低於安全庫存設置清單",
                                      "低於安全庫存設置清單",
                                      "第 %p 頁，共 %P 頁",
                                      "列印日期：",
                                      "共有 %1 條記錄."};
    if (langIndex == 1)
        return english;
    if (langIndex == 2)
        return simplified;
    return traditional;
}

} // namespace

// showDrWarning finds an open preview by the name passed to Report here, so the two strings must
// stay equal. Labels and fields are created with empty text, which DataReport_Initialize fills.
DrWarning::DrWarning()
    : Report(QStringLiteral("DrWarning")) {
    const TextStyle head{16, true, Qt::AlignCenter};
    const TextStyle columnLeft{10.5, true, Qt::AlignLeft | Qt::AlignVCenter};
    const TextStyle columnRight{10.5, true, Qt::AlignRight | Qt::AlignVCenter};
    const TextStyle cellLeft{10, false, Qt::AlignLeft | Qt::AlignVCenter};
    const TextStyle cellRight{10, false, Qt::AlignRight | Qt::AlignVCenter};
    // Lines and labels that span the whole row use the printable width instead of the 180 mm that
    // the column constants assume.
    const double width = printableWidth();

    // The third argument is the section height in millimetres; rectangles inside a section are
    // measured from its top.
    report::Section& sec1 = addSection(QStringLiteral("Sec1"), SectionKind::ReportHeader, 18);
    sec1.addLabel(QStringLiteral("lblHead"), QRectF(0, 2, width, 12), {}, head);

    report::Section& sec2 = addSection(QStringLiteral("Sec2"), SectionKind::PageHeader, 10);
    sec2.addLabel(QStringLiteral("lblpartno"), QRectF(kNoLeft, 1, kNoWidth, 8), {}, columnLeft);
    sec2.addLabel(QStringLiteral("lblpartname"), QRectF(kNameLeft, 1, kNameWidth, 8), {},
                  columnLeft);
    sec2.addLabel(QStringLiteral("lblbalance"), QRectF(kBalanceLeft, 1, kBalanceWidth, 8), {},
                  columnRight);
    sec2.addLabel(QStringLiteral("lblsafenum"), QRectF(kSafetyLeft, 1, kSafetyWidth, 8), {},
                  columnRight);
    // The rule sits at 9.5 mm in the 10 mm header, just below the 8 mm tall captions that start at
    // 1.
    sec2.addLine(QStringLiteral("Line1"), QRectF(0, 9.5, width, 0));

    report::Section& sec3 = addSection(QStringLiteral("Sec3"), SectionKind::Detail, 7);
    // bindField refers to these object names, so renaming a field here means renaming it there
    // too.
    sec3.addField(QStringLiteral("fldpartno"), QRectF(kNoLeft, 0.5, kNoWidth, 6), {}, cellLeft);
    sec3.addField(QStringLiteral("fldpartname"), QRectF(kNameLeft, 0.5, kNameWidth, 6), {},
                  cellLeft);
    sec3.addField(QStringLiteral("fldbalance"), QRectF(kBalanceLeft, 0.5, kBalanceWidth, 6), {},
                  cellRight);
    sec3.addField(QStringLiteral("fldsafetynum"), QRectF(kSafetyLeft, 0.5, kSafetyWidth, 6), {},
                  cellRight);

    report::Section& sec4 = addSection(QStringLiteral("Sec4"), SectionKind::PageFooter, 10);
    // The date (left, 70 mm wide) and the page text (centred over the full width) share the same
    // row.
    sec4.addLabel(QStringLiteral("lblDate"), QRectF(0, 3, 70, 6), {},
                  TextStyle{9, false, Qt::AlignLeft | Qt::AlignVCenter});
    sec4.addLabel(QStringLiteral("lblPage"), QRectF(0, 3, width, 6), {},
                  TextStyle{9, false, Qt::AlignCenter});

    report::Section& sec5 = addSection(QStringLiteral("Sec5"), SectionKind::ReportFooter, 10);
    sec5.addLine(QStringLiteral("Line2"), QRectF(0, 1, width, 0));
    sec5.addLabel(QStringLiteral("lblret"), QRectF(0, 2, width, 6), {}, cellLeft);
}

void DrWarning::DataReport_Initialize(const core::Session& session) {
    // Captions first: they title the error box when the statement fails.
    const Captions& c = captionsFor(session.langIndex());
    setLabelCaption(QStringLiteral("lblpartno"), QString::fromUtf8(c.partNo));
    setLabelCaption(QStringLiteral("lblpartname"), QString::fromUtf8(c.partName));
    setLabelCaption(QStringLiteral("lblbalance"), QString::fromUtf8(c.balance));
    setLabelCaption(QStringLiteral("lblsafenum"), QString::fromUtf8(c.safeNum));
    setLabelCaption(QStringLiteral("lblHead"), QString::fromUtf8(c.head));
    setLabelCaption(QStringLiteral("lblPage"), QString::fromUtf8(c.page));
    setLabelCaption(QStringLiteral("lblDate"),
                    QString::fromUtf8(c.printed) +
                        core::clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    setCaption(QString::fromUtf8(c.caption));
    // Reading the rows is the step that can throw DbError; the captions above are already set, and
    // the bindings and count below are skipped.
    setDataSource(ledger::belowSafetyList(session.db()));
    bindField(QStringLiteral("fldpartno"), QStringLiteral("part_no"));
    bindField(QStringLiteral("fldpartname"), QStringLiteral("part_name"));
    bindField(QStringLiteral("fldbalance"), QStringLiteral("balance"));
    bindField(QStringLiteral("fldsafetynum"), QStringLiteral("safety_num"));
    // Runs after setDataSource so that recordCount counts the rows just read; with 7 rows the
    // English footer reads "7 part(s) listed.".
    setLabelCaption(QStringLiteral("lblret"),
                    QString::fromUtf8(c.count).arg(dataSource().recordCount()));
}

QWidget* showDrWarning(const core::Session& session, QWidget* owner) {
    // A preview already open is restored, raised and focused, then returned without reading the
    // rows again.
    if (report::ReportPreview* open = report::findPreview(QStringLiteral("DrWarning"))) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return open;
    }
    // The unique_ptr owns the list until showPreview takes it, so an early return after a failed
    // read frees the half-built list.
    auto list = std::make_unique<DrWarning>();
    try {
        list->DataReport_Initialize(session);
    } catch (const data::DbError& error) {
        // The list's caption is set before the read, so it titles the error box.
        ui::msgBox(owner, ui::dbErrorText(session, error), list->caption(), ui::MsgIcon::Critical);
        return nullptr;
    }
    report::ReportPreview* preview = report::showPreview(session, std::move(list), owner);
    ui::fitOnScreen(preview);
    // The list on show is made again in the language the clerk switches to, where it was.
    QObject::connect(&session, &core::Session::languageChanged, preview,
                     [&session, owner = QPointer<QWidget>(owner), preview] {
                         // The geometry is taken before closing so the rebuilt list opens where
                         // this one was; when the rebuild fails nothing is reopened. Because
                         // preview is the connection's context, the connection ends when preview
                         // is destroyed.
                         const QRect place = preview->geometry();
                         preview->close();
                         // owner is held in a QPointer, so an owner deleted meanwhile is passed on
                         // as null rather than as a dangling pointer.
                         if (QWidget* again = showDrWarning(session, owner))
                             again->setGeometry(place);
                     });
    return preview;
}

} // namespace shell
