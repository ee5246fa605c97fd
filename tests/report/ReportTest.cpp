/*
 * Exercises the report engine and the below-safety warning list by saving PDFs into a temporary
 * folder and reading them back. The text comes back through the pdftotext tool, and the raw bytes
 * are scanned for ToUnicode ranges. Tests cover which ledger rows the list prints and their order,
 * headings in both languages on an empty list, and page flow and page breaks in a report declared
 * in code. They also cover faithful extraction of CJK and Latin glyphs, and the preview's buttons
 * going through the test dialogs. pdftotext must be on the path.
 */
#include "TestSupport.h"

#include "DrWarning.h"
#include "data/Connection.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "session/Session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <string_view>

using namespace testsupport;

namespace {

// The text of a saved PDF as pdftotext lays it out; pages from..to (1-based, 0 = all).
QString pdfText(const QString& path, int from = 0, int to = 0) {
    // -layout keeps each printed line's cells on one text line, which the regexes below rely on.
    // Pages are limited with -f and -l only when from is positive, so callers giving from also
    // give to. The - argument sends the text to standard output.
    QStringList args{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (from > 0)
        args << QStringLiteral("-f") << QString::number(from) << QStringLiteral("-l")
             << QString::number(to);
    args << path << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), args);
    // A timeout or non-zero exit fails the test, yet whatever was written is still returned.
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The characters a saved PDF's text maps give its glyphs: each destination of the ToUnicode
// maps' bfrange lines ("<first> <last> <dest>" or "<first> <last> [<dest> ...]").
QList<uint> textMapDestinations(const QString& path) {
    // Scans the raw file bytes for literal bfrange sections. Each section's text starts 13 bytes
    // after the match, the length of beginbfrange plus its newline, and runs to endbfrange, where
    // the search resumes. The test below requires each collected destination to be at least 0x20,
    // so no glyph maps to a control character.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    QList<uint> destinations;
    const QRegularExpression code(QStringLiteral("<([0-9A-Fa-f]+)>"));
    for (qsizetype from = 0; (from = pdf.indexOf("beginbfrange\n", from)) >= 0;) {
        const qsizetype end = pdf.indexOf("endbfrange", from);
        const QString section = QString::fromLatin1(pdf.mid(from + 13, end - from - 13));
        for (const QString& line : section.split(u'\n', Qt::SkipEmptyParts)) {
            // Glyph 0 is the font's "missing" glyph; it is listed but never printed.
            if (line.startsWith(QLatin1String("<0000> <0000>")))
                continue;
            // On each line the first two hex tokens bound the glyph range and every later one is a
            // destination. <0003> <0005> <0041> yields 0x41, and a bracketed list of three yields
            // three.
            int token = 0;
            for (auto match = code.globalMatch(line); match.hasNext();) {
                const uint value = match.next().captured(1).toUInt(nullptr, 16);
                if (++token > 2)
                    destinations << value;
            }
        }
        from = end;
    }
    return destinations;
}

// Parts around the safety line: below, equal, above, below only in an old row, and below
// through the current row after several postings.
void loadStockAroundSafety() {
    // Current rows are those with isbalance Y. P-LOW (3 < 10) and P-NOW-LOW (10 − 8 = 2 < 4) are
    // below. P-EQUAL (5 = 5) and P-HIGH (9 > 2) are not, P-WAS-LOW's 1 sits in an old row under a
    // current 20, and P-NONE has no rows.
    adminSql(QStringLiteral("INSERT INTO tb_part (part_no, part_name, safety_num, status) VALUES"
                            " ('P-LOW', '深沟球轴承', 10, 'Y'), ('P-EQUAL', '骨架油封', 5, 'Y'), "
                            "('P-HIGH', '液压油滤芯', 2, 'Y'),"
                            " ('P-WAS-LOW', '三角带', 10, 'Y'), ('P-NOW-LOW', '熔断器芯', 4, 'Y'), "
                            "('P-NONE', '接近开关', 3, 'Y');"
                            "INSERT INTO tb_store (part_no, actions, min_qty, balance, isbalance, "
                            "staff, fill_date) VALUES"
                            " ('P-LOW', 1, 3, 3, 'Y', 'admin', '2026-12-01 08:00'),"
                            " ('P-EQUAL', 1, 5, 5, 'Y', 'admin', '2026-12-01 08:00'),"
                            " ('P-HIGH', 1, 9, 9, 'Y', 'admin', '2026-12-01 08:00'),"
                            " ('P-WAS-LOW', 1, 1, 1, 'N', 'admin', '2026-12-01 08:00'),"
                            " ('P-WAS-LOW', 1, 19, 20, 'Y', 'admin', '2026-12-02 08:00'),"
                            " ('P-NOW-LOW', 1, 10, 10, 'N', 'admin', '2026-12-01 08:00'),"
                            " ('P-NOW-LOW', 2, 8, 2, 'Y', 'admin', '2026-12-02 08:00');"));
}

class ReportTest : public DbTest {
protected:
    // m_out is a temporary folder per test; pdfPath joins a file name onto it.
    QString pdfPath(const QString& name) const { return m_out.filePath(name); }
    QTemporaryDir m_out;
};

TEST_F(ReportTest, WarningListShowsExactlyTheCurrentRowsBelowSafety) {
    loadStockAroundSafety();
    // Entered after the others, but listed first: the list runs by part number.
    adminSql(QStringLiteral(
        "INSERT INTO tb_part (part_no, part_name, safety_num, status) VALUES"
        " ('FST-M12X50', '六角螺栓', 50, 'Y'), ('BLT-5M710', '同步带', 3, 'Y');"
        "INSERT INTO tb_store (part_no, actions, min_qty, balance, isbalance, staff, fill_date)"
        " VALUES ('FST-M12X50', 1, 12, 12, 'Y', 'admin', '2026-12-03 08:00'),"
        " ('BLT-5M710', 1, 1, 1, 'Y', 'admin', '2026-12-03 09:00')"));
    // Both added parts are below safety (12 < 50, 1 < 3), so with P-LOW and P-NOW-LOW the list
    // holds four rows.
    shell::DrWarning list;
    list.DataReport_Initialize(session);
    // An empty missingColumns means each field the list binds found a column in its data.
    EXPECT_TRUE(list.missingColumns().isEmpty()) << list.missingColumns().join(u',').toStdString();
    ASSERT_TRUE(list.savePdf(pdfPath(QStringLiteral("warning.pdf"))));

    const QString text = pdfText(pdfPath(QStringLiteral("warning.pdf")));
    for (const char* shown :
         {"P-LOW ", "深沟球轴承", "P-NOW-LOW", "熔断器芯", "低于安全库存设置清单", "物品编码",
          "物品名称", "结存", "安全设置", "第 1 页，共 1 页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
    for (const char* absent : {"P-EQUAL", "P-HIGH", "P-WAS-LOW", "P-NONE", "骨架油封"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    // Balance then safety stock on the part's line.
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("P-NOW-LOW\\s+熔断器芯\\s+2\\s+4"))))
        << text.toStdString();
    // Part numbers sort BLT before FST before P-LOW before P-NOW-LOW, so each must appear before
    // the next in the text.
    const QStringList order{QStringLiteral("BLT-5M710"), QStringLiteral("FST-M12X50"),
                            QStringLiteral("P-LOW "), QStringLiteral("P-NOW-LOW")};
    for (qsizetype i = 1; i < order.size(); ++i)
        EXPECT_LT(text.indexOf(order[i - 1]), text.indexOf(order[i])) << text.toStdString();
    // stamp(0, …) formats the test clock to minutes, the form the page prints after 打印日期：.
    EXPECT_TRUE(
        text.contains(QStringLiteral("打印日期：") + stamp(0, QStringLiteral("yyyy-MM-dd HH:mm"))))
        << "the test clock";
    EXPECT_TRUE(text.contains(QStringLiteral("共有 4 条记录."))) << "the list ends with its count";
}

TEST_F(ReportTest, EmptyWarningListStillPrintsItsHeadingsInEachLanguage) {
    struct Case {
        short langIndex;
        const char* caption;
        QStringList printed;
    };
    // langIndex 1 gives the English texts and 2 the Chinese. No stock rows are loaded, so each
    // list is empty yet still one page with title and headings.
    const Case cases[] = {
        {1,
         "Report of Less Than Safety Store.",
         {QStringLiteral("Less Than Safety Store List"), QStringLiteral("Part No"),
          QStringLiteral("Part Name"), QStringLiteral("Balance"), QStringLiteral("Safe Num")}},
        {2,
         "低于安全库存设置清单",
         {QStringLiteral("低于安全库存设置清单"), QStringLiteral("物品编码"),
          QStringLiteral("物品名称"), QStringLiteral("结存"), QStringLiteral("安全设置")}},
    };
    for (const Case& c : cases) {
        session.setLangIndex(c.langIndex);
        shell::DrWarning list;
        list.DataReport_Initialize(session);
        EXPECT_EQ(list.caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(list.dataSource().recordCount(), 0);
        EXPECT_EQ(list.pageCount(), 1);
        const QString path = pdfPath(QStringLiteral("empty-%1.pdf").arg(c.langIndex));
        ASSERT_TRUE(list.savePdf(path));
        const QString text = pdfText(path);
        for (const QString& printed : c.printed)
            EXPECT_TRUE(text.contains(printed)) << c.langIndex << " " << printed.toStdString();
    }
}

// A report declared as a later query report would be: title, column headings, detail rows bound
// to a statement's columns, a count in the report footer, page numbers in the page footer.
class NumberedReport final : public report::Report {
public:
    // Five sections: the report header prints once and the page header repeats on each page. The
    // detail prints once per row, with fields t0 to t2 unbound here. The page footer fills %p and
    // %P with the page number and page count, and the report footer's label starts empty until the
    // test captions it.
    NumberedReport()
        : Report(QStringLiteral("DrTest")) {
        using report::SectionKind;
        addSection(QStringLiteral("Sec1"), SectionKind::ReportHeader, 15)
            .addLabel(QStringLiteral("lblHead"), QRectF(0, 2, 180, 10), QStringLiteral("测试清单"),
                      {14, true, Qt::AlignCenter});
        report::Section& sec2 = addSection(QStringLiteral("Sec2"), SectionKind::PageHeader, 9);
        sec2.addLabel(QStringLiteral("lblPartNo"), QRectF(0, 1, 40, 7), QStringLiteral("序号"));
        sec2.addLabel(QStringLiteral("lblPartName"), QRectF(40, 1, 80, 7), QStringLiteral("名称"));
        sec2.addLine(QStringLiteral("Line1"), QRectF(0, 8.5, 180, 0));
        report::Section& sec3 = addSection(QStringLiteral("Sec3"), SectionKind::Detail, 6);
        sec3.addField(QStringLiteral("t0"), QRectF(0, 0, 40, 6));
        sec3.addField(QStringLiteral("t1"), QRectF(40, 0, 80, 6));
        sec3.addField(QStringLiteral("t2"), QRectF(120, 0, 60, 6));
        addSection(QStringLiteral("Sec4"), SectionKind::PageFooter, 8)
            .addLabel(QStringLiteral("lblPage"), QRectF(0, 1, 180, 6),
                      QStringLiteral("第 %p 页，共 %P 页"));
        addSection(QStringLiteral("Sec5"), SectionKind::ReportFooter, 8)
            .addLabel(QStringLiteral("lblret"), QRectF(0, 1, 180, 6), {});
    }
};

TEST_F(ReportTest, RowsRunInOrderAcrossPagesUnderRepeatedHeadings) {
    NumberedReport report;
    // The bound value 100 keeps all hundred sequence rows, ordered by seq.
    report.setDataSource(testsupport::fixtureDb().query(data::Statement::of(
        QStringLiteral("select seq as n, concat('第', seq, '行') as name from seq_1_to_100 "
                       "where seq<=? order by seq"),
        100)));
    // N binds the lower-case column n: missingColumns lists only no_such_column, so column names
    // match without regard to case.
    ASSERT_TRUE(report.bindField(QStringLiteral("t0"), QStringLiteral("N")));
    ASSERT_TRUE(report.bindField(QStringLiteral("t1"), QStringLiteral("name")));
    // Binding to a missing column still returns true; the name is kept for missingColumns instead.
    ASSERT_TRUE(report.bindField(QStringLiteral("t2"), QStringLiteral("no_such_column")));
    EXPECT_FALSE(report.bindField(QStringLiteral("lblHead"), QStringLiteral("n")))
        << "a label is not a field";
    // The count comes from the data source before any layout, 100 here.
    ASSERT_TRUE(report.setLabelCaption(
        QStringLiteral("lblret"),
        QStringLiteral("共有 %1 条记录.").arg(report.dataSource().recordCount())));
    EXPECT_EQ(report.missingColumns(), QStringList{QStringLiteral("no_such_column")});

    const int pages = report.pageCount();
    ASSERT_GE(pages, 2);
    const QString path = pdfPath(QStringLiteral("numbered.pdf"));
    ASSERT_TRUE(report.savePdf(path));

    // expected follows the row number across pages; ending at 101 shows rows 1 to 100 each printed
    // once, in order, none lost at a page break.
    int expected = 1;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfText(path, page, page);
        EXPECT_EQ(text.count(QStringLiteral("测试清单")), page == 1 ? 1 : 0)
            << "title only on page 1";
        // The page header repeats, so the heading appears once on each page, the first included.
        EXPECT_EQ(text.count(QStringLiteral("序号")), 1) << "headings on page " << page;
        EXPECT_TRUE(text.contains(QStringLiteral("第 %1 页，共 %2 页").arg(page).arg(pages)));
        // Every row once, in order, continuing from the previous page.
        const QRegularExpression row(QStringLiteral("(\\d+)\\s+第(\\d+)行"));
        for (auto match = row.globalMatch(text); match.hasNext();) {
            const auto m = match.next();
            EXPECT_EQ(m.captured(1).toInt(), expected);
            EXPECT_EQ(m.captured(2).toInt(), expected);
            ++expected;
        }
    }
    EXPECT_EQ(expected, 101);
    EXPECT_TRUE(pdfText(path, pages, pages).contains(QStringLiteral("共有 100 条记录.")));
}

TEST_F(ReportTest, PageBreaksAndAnUnwritableFile) {
    NumberedReport report;
    // Three rows with only t1 bound. Page counts traced: everything fits on 1. A break before the
    // report footer moves it to page 2. A break after each detail row gives one page per row, and
    // 3 plus the footer's page makes 4. invalidate follows each change so pageCount lays out
    // again.
    report.setDataSource(testsupport::fixtureDb().query(data::Statement(
        QStringLiteral("select seq as n, concat('行', seq) as name from seq_1_to_3"))));
    report.bindField(QStringLiteral("t1"), QStringLiteral("name"));
    EXPECT_EQ(report.pageCount(), 1);
    report.section(QStringLiteral("Sec5"))->setPageBreak(report::PageBreak::Before);
    report.invalidate();
    EXPECT_EQ(report.pageCount(), 2) << "the report footer starts a page of its own";
    report.section(QStringLiteral("Sec3"))->setPageBreak(report::PageBreak::After);
    report.invalidate();
    EXPECT_EQ(report.pageCount(), 4) << "one page per row, and the footer on a fourth";

    const QString path = pdfPath(QStringLiteral("breaks.pdf"));
    ASSERT_TRUE(report.savePdf(path));
    // Page 2 carries the repeated headings and row 2 alone.
    const QString second = pdfText(path, 2, 2);
    EXPECT_TRUE(second.contains(QStringLiteral("序号")));
    EXPECT_TRUE(second.contains(QStringLiteral("行2")));
    EXPECT_FALSE(second.contains(QStringLiteral("行1")) || second.contains(QStringLiteral("行3")));

    // savePdf returns false for a folder that does not exist rather than creating it.
    EXPECT_FALSE(report.savePdf(m_out.filePath(QStringLiteral("missing-folder/out.pdf"))));
}

TEST_F(ReportTest, ChineseReadsBackFromThePdfCharacterForCharacter) {
    // Many of these share their glyph with a radical code point in CJK fonts.
    const QString line =
        QStringLiteral("入库金额一人日月水火土木长门见马页风龙鱼鸟齿麦走足身车言 出库退库调整结存");
    report::Report report(QStringLiteral("DrText"));
    report.addSection(QStringLiteral("Sec1"), report::SectionKind::ReportHeader, 10)
        .addLabel(QStringLiteral("lblHead"), QRectF(0, 0, 180, 8), line);
    // The field is bound to column name as it is added and printed bold; the statement returns the
    // same line as a bound parameter.
    report.addSection(QStringLiteral("Sec3"), report::SectionKind::Detail, 8)
        .addField(QStringLiteral("t0"), QRectF(0, 0, 180, 8), QStringLiteral("name"), {10, true});
    report.setDataSource(
        session.db().query(data::Statement::of(QStringLiteral("select ? as name"), line)));
    const QString path = pdfPath(QStringLiteral("chinese.pdf"));
    ASSERT_TRUE(report.savePdf(path));
    // The first text line is the regular header label and the second the bold detail field;
    // simplified collapses the layout spacing.
    const QStringList lines = pdfText(path).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0].simplified().toStdString(), line.toStdString()) << "regular face";
    EXPECT_EQ(lines[1].simplified().toStdString(), line.toStdString()) << "bold face";
}

TEST_F(ReportTest, PartNumbersReadBackFromThePdfCharacterForCharacter) {
    // The digits of a Latin run used to come back as blanks: "BLT- M" for BLT-5M710.
    const QStringList printed{
        QStringLiteral("BLT-5M710"),
        QStringLiteral("FST-M12X50"),
        QStringLiteral("ux-002 0123456789 ABCDEFGHIJKLM"),
        QStringLiteral("NOPQRSTUVWXYZ 2.5 -5 #8/10"),
        QStringLiteral("abcdefghijklm nopqrstuvwxyz"),
        QStringLiteral("6204-2RS 深沟球轴承 M8×1.25"),
        QStringLiteral("液压油滤芯HF35A 第12页"),
    };
    report::Report report(QStringLiteral("DrText"));
    report::Section& detail =
        report.addSection(QStringLiteral("Sec3"), report::SectionKind::Detail, 8);
    // Each row prints its text twice, regular and left-aligned in t0, bold and right-aligned in
    // t1, so one text line holds both faces.
    detail.addField(QStringLiteral("t0"), QRectF(0, 0, 88, 8), QStringLiteral("txt"));
    detail.addField(QStringLiteral("t1"), QRectF(92, 0, 88, 8), QStringLiteral("txt"),
                    {10, true, Qt::AlignRight | Qt::AlignVCenter});
    // A union all of seven single-parameter selects gives one row per text; the test expects them
    // in list order.
    data::Statement rows(QStringLiteral("select ? as txt"), {printed[0]});
    for (qsizetype i = 1; i < printed.size(); ++i)
        rows.append(QStringLiteral(" union all select ?"), {printed[i]});
    report.setDataSource(session.db().query(rows));
    const QString path = pdfPath(QStringLiteral("mixed.pdf"));
    ASSERT_TRUE(report.savePdf(path));

    const QStringList lines = pdfText(path).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), printed.size());
    for (qsizetype i = 0; i < printed.size(); ++i)
        EXPECT_EQ(lines[i].simplified().toStdString(),
                  (printed[i] + u' ' + printed[i]).toStdString())
            << "regular on the left, bold on the right";
    // Viewers copy and search what the maps say, control characters included.
    for (const uint destination : textMapDestinations(path))
        EXPECT_GE(destination, 0x20u) << "a blank named as a control character";
}

TEST_F(ReportTest, PreviewShowsPagesPrintsAndSavesThroughItsButtons) {
    loadStockAroundSafety();
    // showDrWarning returns the preview as a QWidget; while it is open a second call hands back
    // the same widget.
    QWidget* shown = shell::showDrWarning(session, nullptr);
    auto* preview = qobject_cast<report::ReportPreview*>(shown);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->objectName(), QStringLiteral("DrWarning"));
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("低于安全库存设置清单"));
    EXPECT_EQ(shell::showDrWarning(session, nullptr), shown) << "one preview at a time";

    // Page 0 at scale 1.0 must be wider than 700 pixels. Sampling every second pixel both ways,
    // more than 100 samples with grey below 128 show printed text.
    const QImage page = preview->pageImage(0, 1.0);
    EXPECT_GT(page.width(), 700);
    int dark = 0;
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2)
            dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100) << "the page carries printed text";

    // The buttons go through the dialogs seam: a cancelled dialog writes nothing.
    QTest::mouseClick(preview->cmdSavePdf, Qt::LeftButton);
    // With no answer queued the save counts as cancelled: one request is recorded with a name
    // ending DrWarning.pdf, the print dialog is counted, and the folder stays empty.
    ASSERT_EQ(dialogs.saveRequests.size(), 1);
    EXPECT_TRUE(dialogs.saveRequests[0].suggestedPath.endsWith(QStringLiteral("DrWarning.pdf")));
    QTest::mouseClick(preview->cmdPrint, Qt::LeftButton);
    EXPECT_EQ(dialogs.printDialogs, 1);
    EXPECT_TRUE(QDir(m_out.path()).entryList(QDir::Files).isEmpty());

    // answerSaveFile queues the save dialog's answer, and printToPdf sends the print job to a
    // file. The two information messages arrive save first and print second, which the index
    // choice below relies on.
    dialogs.answerSaveFile(pdfPath(QStringLiteral("from-preview.pdf")));
    QTest::mouseClick(preview->cmdSavePdf, Qt::LeftButton);
    dialogs.printToPdf = pdfPath(QStringLiteral("printed.pdf"));
    QTest::mouseClick(preview->cmdPrint, Qt::LeftButton);
    // Each written file is named with its whole path; nothing else says it was written.
    ASSERT_EQ(dialogs.messages.size(), 2) << dialogs.texts().join(u'|').toStdString();
    for (const char* name : {"from-preview.pdf", "printed.pdf"}) {
        const ui::MessageRequest& told =
            dialogs.messages[name == std::string_view("printed.pdf") ? 1 : 0];
        EXPECT_EQ(told.icon, ui::MsgIcon::Information);
        EXPECT_TRUE(
            told.text.endsWith(QDir::toNativeSeparators(pdfPath(QString::fromLatin1(name)))))
            << told.text.toStdString();
    }
    dialogs.clear();
    EXPECT_TRUE(
        pdfText(pdfPath(QStringLiteral("printed.pdf"))).contains(QStringLiteral("P-NOW-LOW")));
    EXPECT_TRUE(
        pdfText(pdfPath(QStringLiteral("from-preview.pdf"))).contains(QStringLiteral("P-NOW-LOW")));

    // A folder that does not exist makes the save fail with one critical message naming the path
    // and 未保存.
    dialogs.answerSaveFile(m_out.filePath(QStringLiteral("missing-folder/x.pdf")));
    QTest::mouseClick(preview->cmdSavePdf, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1) << "a file that cannot be written is reported";
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("未保存")));
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("missing-folder")));
    // Deleting the preview lets the next showDrWarning build a new one, here in English after
    // langIndex 1.
    delete preview;

    session.setLangIndex(1);
    auto* english = qobject_cast<report::ReportPreview*>(shell::showDrWarning(session, nullptr));
    ASSERT_NE(english, nullptr) << "a closed preview is created anew";
    EXPECT_EQ(english->windowTitle(), QStringLiteral("Report of Less Than Safety Store."));
    EXPECT_EQ(english->cmdPrint->text(), QStringLiteral("&Print"))
        << "captioned from the text table";
    delete english;
}

TEST_F(ReportTest, UnreadableListIsReportedAndNoPreviewOpens) {
    // With tb_part dropped the list cannot be read, so the call returns null and the only message
    // is critical.
    adminSql(QStringLiteral("DROP TABLE tb_part"));
    EXPECT_EQ(shell::showDrWarning(session, nullptr), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("tb_part")));
}

} // namespace
