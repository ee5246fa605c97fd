/*
 * Exercises the spreadsheet export, both through the query windows' export button and through
 * ExportToExcel called directly, and checks the written xlsx package by unzipping its parts and
 * reading its cells. For each test the fixture points TMPDIR at a fresh temporary folder, so every
 * workbook lands where the test can inspect it and count what is left behind, and the old value is
 * restored afterwards. The fixture's launches and dialogs objects collect opened paths, messages
 * and save requests instead of acting on them. Each test sets up a search or a recordset, exports
 * it, and then asserts on those collections and on the file's contents.
 */
#include "QueryFixture.h"

#include "Startup.h"
#include "queries/ExportToExcel.h"
#include "queries/FrmPtSchListMH.h"
#include "queries/FrmSchInfoINa.h"
#include "report/ReportPreview.h"
#include "session/Session.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QXmlStreamReader>

using testsupport::child;
using testsupport::childAt;
using testsupport::click;
using testsupport::clickHeader;

namespace {

class ExportTest : public querytest::QueryTest {
protected:
    // The base setup and the fixture rows come first; the ASSERT stops the test before TMPDIR is
    // touched if the temporary folder could not be made.
    void SetUp() override {
        QueryTest::SetUp();
        querytest::loadFixture();
        ASSERT_TRUE(tempRoot.isValid());
        // The previous TMPDIR value is kept so TearDown can put it back for the next test.
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tempRoot.path().toUtf8());
    }
    // TMPDIR is restored before the base teardown runs, mirroring the order in SetUp.
    void TearDown() override {
        qputenv("TMPDIR", savedTmp);
        QueryTest::TearDown();
    }

    // Maps a 0-based column index to its single sheet letter, for example 0 gives "A" and 13 gives
    // "N"; only indexes 0 to 25 give one letter.
    static QString column(int index) { return QString(QLatin1Char(char('A' + index))); }

    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed, so each
    // test starts with an empty folder.
    QTemporaryDir tempRoot;
    QByteArray savedTmp;
};

// Width of a column (1-based) as the sheet declares it; 0 when it declares none.
QMap<int, double> columnWidths(const QString& xlsx) {
    QMap<int, double> widths;
    QXmlStreamReader sheet(querytest::unzipPart(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!sheet.atEnd()) {
        if (sheet.readNext() == QXmlStreamReader::StartElement && sheet.name() == u"col") {
            const auto a = sheet.attributes();
            // A col element covers min to max inclusive, so min=2 max=4 width=10 sets columns 2, 3
            // and 4 to 10; columns with no col element stay out of the map.
            for (int c = a.value(QLatin1String("min")).toInt();
                 c <= a.value(QLatin1String("max")).toInt(); ++c)
                widths[c] = a.value(QLatin1String("width")).toDouble();
        }
    }
    return widths;
}

// Room a text needs in the sheet's digit-wide units: a Chinese character takes two.
int unitsOf(const QString& text) {
    int units = 0;
    // Any code point from U+2E80 upward counts two units, so "物品编码" needs 8 units and "B2000"
    // needs 5.
    for (const QChar c : text)
        units += c.unicode() >= 0x2E80 ? 2 : 1;
    return units;
}

// Days since the spreadsheet epoch, as a date cell stores them.
double serialOf(const QDateTime& when) {
    // Whole days from 1899-12-30, plus the time of day as a fraction: 10:00 is 36,000,000 ms, or
    // 0.416667 of a day.
    return static_cast<double>(QDate(1899, 12, 30).daysTo(when.date())) +
           when.time().msecsSinceStartOfDay() / 86400000.0;
}

// Option index 4 lists every action, so the export holds all seven fixture rows.
TEST_F(ExportTest, MovementListWorkbookHoldsAllCaptionsAndTypedRows) {
    auto window = querytest::openWindow<queries::FrmPtSchListMH>("FrmPtSchListMH");
    childAt<QRadioButton>(*window, "Option1", 4)->setChecked(true);
    click(*window, "cmdSch");
    click(*window, "cmdExl");

    // On failure, the message texts are joined with '|' so the unexpected dialog can be read in
    // the output.
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(launches.opened.size(), 1);
    const QString path = launches.opened[0];
    EXPECT_TRUE(QFileInfo(path).isFile());
    // The path lies under tempRoot only because SetUp redirected TMPDIR there.
    EXPECT_TRUE(path.startsWith(tempRoot.path())) << "written into the temporary folder";
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("schResult.xlsx"));

    // The sheet takes the base name passed to the export.
    const QByteArray workbook = querytest::unzipPart(path, QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(workbook.contains(R"(<sheet name="schResult")")) << workbook.constData();

    // readSheet maps a cell reference such as "A1" to its value, type and style; absent cells are
    // not in the map.
    const auto cells = querytest::readSheet(path);
    const QStringList captions{"物品编码", "物品名称", "操作类型", "最小单位数量", "结存",
                               "是否结存", "位置",     "单号",     "记录日期",     "操作人",
                               "调整原因", "安全库存", "产品型号", "厂家"};
    // Row 1 holds exactly the 14 captions in A to N, and the absent O1 shows that no extra column
    // is written.
    for (int i = 0; i < captions.size(); ++i)
        EXPECT_EQ(cells.value(column(i) + QStringLiteral("1")).value, captions[i]) << i;
    EXPECT_FALSE(cells.contains(QStringLiteral("O1")));

    // Row 2 is the first row of the result: B2000's stock-in of 8 on 2026-12-05 10:00.
    const auto cell = [&](const char* ref) { return cells.value(QString::fromLatin1(ref)); };
    EXPECT_EQ(cell("A2").value, QStringLiteral("B2000"));
    EXPECT_EQ(cell("B2").value, QStringLiteral("骨架油封"));
    EXPECT_EQ(cell("C2").value, QStringLiteral("入库"));
    // An empty type means the cell has no t attribute, which xlsx reads as a number rather than as
    // text.
    EXPECT_EQ(cell("D2").type, QString()) << "numbers are numbers";
    EXPECT_EQ(cell("D2").value, QStringLiteral("8"));
    // Column L is hidden in the grid but still written.
    EXPECT_EQ(cell("L2").value, QStringLiteral("5")) << "hidden columns are exported";
    EXPECT_EQ(cell("N2").value, QStringLiteral("恒力密封件"));
    EXPECT_EQ(cell("I2").type, QString());
    // A date is stored as a serial number; the 1e-6 tolerance is under a tenth of a second.
    EXPECT_NEAR(cell("I2").value.toDouble(), serialOf(QDateTime(QDate(2026, 12, 5), QTime(10, 0))),
                1e-6);
    // Style index 0 is the default format, so an index of 1 or more points at a number format.
    EXPECT_GE(cell("I2").style, 1) << "a date cell carries a date format";
    // A null value writes no cell at all, rather than an empty string.
    EXPECT_FALSE(cells.contains(QStringLiteral("K2"))) << "a null reason stays blank";
    EXPECT_EQ(cell("K3").value, QStringLiteral("盘点差异"));
    EXPECT_EQ(cell("D3").value, QStringLiteral("-1"));
    // Rows 2 to 8 hold the seven result rows under the header.
    EXPECT_TRUE(cells.contains(QStringLiteral("A8")));
    EXPECT_FALSE(cells.contains(QStringLiteral("A9")));
    const QByteArray styles = querytest::unzipPart(path, QStringLiteral("xl/styles.xml"));
    EXPECT_TRUE(styles.contains("yyyy-mm-dd hh:mm:ss")) << styles.constData();
}

// Two clicks on the first header sort the catalogue by part number in descending order before
// exporting.
TEST_F(ExportTest, ExportFollowsTheSortedGridAndTheCatalogueCaptions) {
    auto window = querytest::openWindow<queries::FrmSchInfoINa>("FrmSchInfoINa");
    click(*window, "cmdSch");
    clickHeader(child<QTableView>(*window, "DataGrid1"), 0);
    clickHeader(child<QTableView>(*window, "DataGrid1"), 0); // descending
    click(*window, "cmdExl");
    ASSERT_EQ(launches.opened.size(), 1);
    const auto cells = querytest::readSheet(launches.opened[0]);
    QStringList header;
    // The catalogue exports nine columns, A to I.
    for (int i = 0; i < 9; ++i)
        header << cells.value(column(i) + QStringLiteral("1")).value;
    EXPECT_EQ(header, (QStringList{"物品编码", "物品名称", "物品说明", "物品型号", "厂商名称",
                                   "安全库存", "存放位置", "录入日期", "filler"}));
    QStringList parts;
    for (int row = 2; row <= 5; ++row)
        parts << cells.value(QStringLiteral("A%1").arg(row)).value;
    // The rows follow the grid's descending order, not the statement's order.
    EXPECT_EQ(parts, (QStringList{"XA12", "D400", "C300", "B2000"}));
    EXPECT_EQ(cells.value(QStringLiteral("F2")).value, QStringLiteral("10"));
    EXPECT_EQ(cells.value(QStringLiteral("F2")).type, QString());
}

// The same checks run on six windows; launches.opened is cleared each time so the count of one
// applies to that window alone.
TEST_F(ExportTest, EveryWindowsWorkbookHasTheGridsHeadersFrozenAndColumnsFittingTheirContent) {
    for (const char* name : {"FrmPtSchListMH", "FrmStkStaknnf", "FrmSchInfoINa", "FrmPtSchTotalMH",
                             "FrmMoneySchListMH", "FrmMoneySchTotalMH"}) {
        SCOPED_TRACE(name);
        launches.opened.clear();
        // Each window is opened as the shared QueryForm type, so only members common to all six
        // are used.
        auto window = querytest::openWindow<queries::QueryForm>(name);
        ASSERT_TRUE(window);
        // The catalogue has no action options.
        const auto options = window->findChildren<QRadioButton*>(QStringLiteral("Option1"));
        if (options.size() > 4)
            options[4]->setChecked(true);
        click(*window, "cmdSch");
        // A non-empty result is required, or the width checks would compare against headers only.
        ASSERT_GT(window->Result()->recordCount(), 0);
        click(*window, "cmdExl");
        ASSERT_EQ(launches.opened.size(), 1);
        const QString path = launches.opened[0];
        const auto cells = querytest::readSheet(path);
        const QMap<int, double> widths = columnWidths(path);
        const QAbstractItemModel* grid = child<QTableView>(*window, "DataGrid1")->model();

        for (int c = 0; c < grid->columnCount(); ++c) {
            const QString header = cells.value(column(c) + QStringLiteral("1")).value;
            // Hidden columns are still written, so only visible ones are compared with the grid's
            // header text, while every column gets the width check.
            if (!child<QTableView>(*window, "DataGrid1")->isColumnHidden(c)) {
                EXPECT_EQ(header, grid->headerData(c, Qt::Horizontal).toString()) << c;
            }
            // Wide enough for the header and every value; a date needs 19 digits' room.
            int needed = unitsOf(header);
            // Grid row r sits at sheet row r + 2, so the loop runs to rowCount + 1.
            for (int row = 2; row <= grid->rowCount() + 1; ++row) {
                const querytest::SheetCell cell = cells.value(column(c) + QString::number(row));
                needed = std::max(needed, cell.style >= 1 ? 19 : unitsOf(cell.value));
            }
            // The sheet numbers its columns from 1, hence c + 1; an undeclared width reads as 0
            // and fails here.
            EXPECT_GE(widths.value(c + 1), needed) << c << " " << header.toStdString();
            // The upper bound is needed + 4 or 12, whichever is larger: a need of 5 allows up to
            // 12, a need of 19 allows up to 23.
            EXPECT_LE(widths.value(c + 1), std::max(needed + 4, 12)) << c << " fits, no more";
        }
        const QByteArray sheet =
            querytest::unzipPart(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        // ySplit="1" with top-left cell A2 keeps row 1 fixed while the rows scroll.
        EXPECT_TRUE(sheet.contains(R"(<pane ySplit="1" topLeftCell="A2")")) << "header frozen";
        EXPECT_TRUE(sheet.contains(R"(state="frozen")"));
    }
}

// With no search run, neither export nor print (cmdDrjc) produces anything; each one asks for a
// search with its own message.
TEST_F(ExportTest, ExportAndPrintBeforeASearchAskForOneFirst) {
    auto window = querytest::openWindow<queries::FrmPtSchListMH>("FrmPtSchListMH");
    click(*window, "cmdExl");
    click(*window, "cmdDrjc");
    EXPECT_TRUE(launches.opened.isEmpty());
    // No report preview under this name may have been opened.
    EXPECT_EQ(report::findPreview(QStringLiteral("Drkmx")), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 2);
    // The two messages come in click order: export first, then print.
    EXPECT_EQ(dialogs.texts(),
              (QStringList{ui::msgText(session, 9330), ui::msgText(session, 9331)}));
    for (const ui::MessageRequest& shown : dialogs.messages) {
        EXPECT_EQ(shown.icon, ui::MsgIcon::Exclamation);
        EXPECT_EQ(shown.title, window->windowTitle());
        EXPECT_FALSE(shown.text.startsWith(QLatin1Char('['))) << "the text row is there";
    }
}

// ExportToExcel is called with no parent widget and a plain recordset, without going through a
// window.
TEST_F(ExportTest, FailuresShowTheirDescriptionWithTheStopIcon) {
    const data::Recordset rows = session.db().query(
        data::Statement(QStringLiteral("select part_no, part_name from tb_part order by part_no")));
    const QStringList captions{QStringLiteral("物品编码"), QStringLiteral("物品名称")};

    // No folder can be made in the temporary folder: here it is a plain file.
    dialogs.clear();
    launches.succeed = true;
    launches.opened.clear();
    // A plain file takes the place of the temporary folder, so the export cannot create its folder
    // inside it.
    QFile blocker(tempRoot.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("TMPDIR", QFile::encodeName(blocker.fileName()));
    // The failure returns false, shows one Critical message with text and launches nothing.
    EXPECT_FALSE(queries::ExportToExcel(nullptr, rows, captions, QStringLiteral("schResult")));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);
    EXPECT_FALSE(dialogs.messages[0].text.isEmpty());
    EXPECT_TRUE(launches.opened.isEmpty());
}

// With launches.succeed false no program opens the workbook, so the export falls back to asking
// where to save it.
TEST_F(ExportTest, WithoutASpreadsheetProgramTheClerkChoosesWhereToSaveTheWorkbook) {
    const data::Recordset rows = session.db().query(
        data::Statement(QStringLiteral("select part_no, part_name from tb_part order by part_no")));
    const QStringList captions{QStringLiteral("物品编码"), QStringLiteral("物品名称")};
    launches.succeed = false;
    // Outside the temporary folder, which the test watches.
    const QDir chosen(appFolder.path());
    // Lists whatever remains in the temporary folder, hidden entries included.
    const auto leftInTemp = [&] {
        return QDir(tempRoot.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    };

    // Cancelled: nothing is kept and nothing is shown.
    EXPECT_FALSE(queries::ExportToExcel(nullptr, rows, captions, QStringLiteral("schResult")));
    ASSERT_EQ(dialogs.saveRequests.size(), 1);
    EXPECT_TRUE(dialogs.saveRequests[0].suggestedPath.endsWith(QStringLiteral("schResult.xlsx")));
    EXPECT_TRUE(dialogs.saveRequests[0].filter.contains(QStringLiteral("*.xlsx")));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(leftInTemp().isEmpty());

    // A place that cannot be written is reported and the clerk is asked again.
    dialogs.clear();
    // The folder in this path does not exist, so the file cannot be written there.
    const QString unwritable = chosen.filePath(QStringLiteral("missing-folder/parts.xlsx"));
    const QString target = chosen.filePath(QStringLiteral("parts.xlsx"));
    // The queued answers are used in order: the first save request gets the unwritable path, the
    // second gets the target.
    dialogs.answerSaveFile(unwritable);
    dialogs.answerSaveFile(target);
    EXPECT_TRUE(queries::ExportToExcel(nullptr, rows, captions, QStringLiteral("schResult")));
    // One save request is made per answer: the failed one and the one that succeeds.
    EXPECT_EQ(dialogs.saveRequests.size(), 2);
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("missing-folder")));
    // The error names the place the clerk chose, not the temporary copy.
    EXPECT_FALSE(dialogs.messages[0].text.contains(tempRoot.path())) << "no temporary path shown";
    // The saved workbook is named with its whole path: nothing opens it to show it is there.
    EXPECT_EQ(dialogs.messages[1].icon, ui::MsgIcon::Information);
    // The path is compared in native separators because that is how the message shows it.
    EXPECT_TRUE(dialogs.messages[1].text.endsWith(QDir::toNativeSeparators(target)))
        << dialogs.messages[1].text.toStdString();
    const auto cells = querytest::readSheet(target);
    EXPECT_EQ(cells.value(QStringLiteral("B1")).value, QStringLiteral("物品名称"));
    EXPECT_EQ(cells.value(QStringLiteral("A2")).value, QStringLiteral("B2000"));
    EXPECT_TRUE(leftInTemp().isEmpty()) << "the temporary copy is removed";
}

TEST_F(ExportTest, LongExportShowsProgressLetsEventsRunAndCanBeCancelled) {
    // Adds 12,000 parts, P000001 to P012000, with safety_num from 0 to 6, to make an export long
    // enough to show progress.
    testsupport::adminSql(QStringLiteral(
        "insert into tb_part(part_no,part_name,safety_num,indate,filler) "
        "select concat('P',lpad(seq,6,'0')), '批量物品', seq mod 7, '2026-11-01 08:00:00', 'admin' "
        "from seq_1_to_12000"));
    const data::Recordset rows = session.db().query(data::Statement(
        QStringLiteral("select part_no, part_name, safety_num, indate from tb_part")));
    const QStringList captions{"a", "b", "c", "d"};

    bool sawProgress = false;
    // A zero-interval timer fires only when the event loop runs, so sawProgress also proves that
    // events are processed during the export.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* progress = qobject_cast<QProgressDialog*>(widget);
                progress && progress->isVisible()) {
                sawProgress = true;
                // Cancelling the visible progress dialog stops the export, which then returns
                // false.
                progress->cancel();
            }
        }
    });
    cancel.start(0);
    EXPECT_FALSE(queries::ExportToExcel(nullptr, rows, captions, QStringLiteral("schResult")));
    cancel.stop();
    EXPECT_TRUE(sawProgress);
    EXPECT_TRUE(launches.opened.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "cancelling is not a failure";
    // No file from the cancelled run is left in the temporary folder.
    EXPECT_TRUE(QDir(tempRoot.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "the cancelled workbook is removed";

    // Uncancelled, the same export completes with every row.
    EXPECT_TRUE(queries::ExportToExcel(nullptr, rows, captions, QStringLiteral("schResult")));
    ASSERT_EQ(launches.opened.size(), 1);
    const QByteArray sheet =
        querytest::unzipPart(launches.opened[0], QStringLiteral("xl/worksheets/sheet1.xml"));
    // The last row is 12005: the header, the 12,000 added parts and the fixture's own parts.
    EXPECT_TRUE(sheet.contains(R"(<row r="12005")"));
    EXPECT_FALSE(sheet.contains(R"(<row r="12006")"));
}

} // namespace
