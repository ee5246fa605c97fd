/*
 * Helpers for the query window tests. They seed users, parts and ledger rows through admin SQL,
 * wait for a form's rows to finish loading, and read grid columns by index or by field name. They
 * also pick a user in a form's list and read an exported .xlsx by piping its parts out of the
 * external unzip tool into QXmlStreamReader. Shared strings are read first, so string cells of the
 * first worksheet can be resolved by index.
 */
#include "QueryFixture.h"

#include "data/Recordset.h"
#include "queries/CaptionArrays.h"
#include "queries/RecordsetModel.h"
#include "session/Session.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QTableView>
#include <QXmlStreamReader>

using testsupport::child;

namespace querytest {

void loadFixture() {
    // The user 'gone' has status 'N'. Part input dates run from 2026-11-20 to 2026-12-06, with
    // B2000 one minute before midnight and C300 at midnight exactly, so a 12-01 to 12-06 date
    // filter keeps three parts and leaves D400 out. Ledger rows 1, 3 and 5 share actions 1; the
    // stock-in searches in the report tests expect exactly these three rows.
    testsupport::adminSql(QStringLiteral(
        "INSERT INTO tb_user (user_id, user_name, status, role) VALUES "
        "('clerk1','张三','Y',3), ('clerk2','李四','Y',3), ('gone','王五','N',3);"
        "INSERT INTO tb_part (part_no, part_name, part_desc, goods_model, mk_name, safety_num, "
        "location,"
        " status, indate, filler) VALUES "
        "('XA12','深沟球轴承','内径20mm','6204ZZ','华东轴承厂',10,'A区1排','Y','2026-12-01 "
        "08:00:00','admin'),"
        "('B2000','骨架油封','丁腈橡胶','TC35','恒力密封件',5,'B区2排','Y','2026-12-05 "
        "23:59:00','clerk1'),"
        "('C300','三角带','B型','B-1600','三环传动带厂',2,'C区1排','Y','2026-12-06 "
        "00:00:00','clerk2'),"
        "('D400','O“型圈','耐油','OR-50','恒力密封件',1,'D区','Y','2026-11-20 10:00:00','admin');"
        "INSERT INTO tb_store (id, part_no, staff, actions, min_qty, menu, balance, filler, "
        "fill_date,"
        " isbalance, aj_rsn) VALUES "
        "(1,'XA12','clerk1',1,20,'RK1',20,'clerk1','2026-12-01 09:00:00','N',NULL),"
        "(2,'XA12','clerk2',2,15,'CK1',5,'clerk2','2026-12-05 23:59:59','Y',NULL),"
        "(3,'B2000','clerk1',1,8,'RK2',8,'clerk1','2026-12-05 10:00:00','N',NULL),"
        "(4,'B2000','clerk1',4,-1,'TZ1',7,'clerk1','2026-12-06 00:00:00','Y','盘点差异'),"
        "(5,'C300','clerk2',1,3,'RK3',3,'clerk2','2026-12-06 12:00:00','N',NULL),"
        "(6,'C300','clerk2',2,2,'CK2',1,'clerk2','2026-12-07 08:00:00','N',NULL),"
        "(7,'C300','clerk2',3,1,'TK1',2,'clerk2','2026-12-08 08:00:00','Y',NULL);"));
}

void waitForAllRows(const queries::QueryForm& window) {
    QElapsedTimer timer;
    timer.start();
    // Each pass runs events for at most 20 ms and stops after 10000 ms. The check below records a
    // failure but lets the test go on.
    while (window.isLoadingRows() && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(window.isLoadingRows());
}

QStringList gridColumn(const queries::QueryForm& window, int column) {
    QStringList values;
    // Reads what the grid's model shows, one display string per row, rather than the form's
    // recordset.
    const QAbstractItemModel* model = child<QTableView>(window, "DataGrid1")->model();
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->index(row, column).data().toString();
    return values;
}

QStringList gridColumn(const queries::QueryForm& window, const QString& field) {
    const data::Recordset* rows = window.Result();
    // Empty when no search has run or the field isn't in the result. Otherwise the field's
    // recordset index is used as the grid column, so this relies on the grid keeping the
    // recordset's column order.
    if (!rows || rows->columnIndex(field) < 0)
        return {};
    return gridColumn(window, rows->columnIndex(field));
}

void chooseUser(queries::QueryForm& window, const QString& userId) {
    // findText gives -1 for an unlisted id. The expectation then fails with the id, and
    // setCurrentIndex(-1) leaves nothing selected.
    const int index = child<QComboBox>(window, "cmbUsers")->findText(userId);
    EXPECT_GE(index, 0) << userId.toStdString();
    child<QComboBox>(window, "cmbUsers")->setCurrentIndex(index);
}

QByteArray unzipPart(const QString& xlsx, const QString& part) {
    QProcess unzip;
    // "unzip -p" writes the member to standard output. Whatever it wrote within 60 s is returned,
    // so a missing part yields an empty array.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, part});
    unzip.waitForFinished(60000);
    return unzip.readAllStandardOutput();
}

QMap<QString, SheetCell> readSheet(const QString& xlsx) {
    QStringList shared;
    QXmlStreamReader strings(unzipPart(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd()) {
        // Every <t> text goes in document order, so list index n is shared string n.
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"t")
            shared << strings.readElementText();
    }

    QMap<QString, SheetCell> cells;
    QXmlStreamReader sheet(unzipPart(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    SheetCell cell;
    while (!sheet.atEnd()) {
        const auto token = sheet.readNext();
        if (token == QXmlStreamReader::StartElement && sheet.name() == u"c") {
            ref = sheet.attributes().value(QLatin1String("r")).toString();
            // Each <c> starts a fresh cell. The type comes from attribute t, where a number has
            // none; the style comes from s, or -1 when s is absent.
            cell = SheetCell{sheet.attributes().value(QLatin1String("t")).toString(), QString(),
                             sheet.attributes().hasAttribute(QLatin1String("s"))
                                 ? sheet.attributes().value(QLatin1String("s")).toInt()
                                 : -1};
        } else if (token == QXmlStreamReader::StartElement &&
                   (sheet.name() == u"v" || sheet.name() == u"t")) {
            // A plain value comes in <v> and an inline string in <t>. For type "s" the value is an
            // index into the shared list, and an out-of-range index gives an empty string.
            cell.value = sheet.readElementText();
            if (cell.type == u"s")
                cell.value = shared.value(cell.value.toInt());
        } else if (token == QXmlStreamReader::EndElement && sheet.name() == u"c") {
            // Stored when the cell closes, so a cell without a value element is kept with an empty
            // value.
            cells.insert(ref, cell);
        }
    }
    return cells;
}

void QueryTest::SetUp() {
    DbTest::SetUp();
    // Resets the shared caption list to 16 empty entries after the database is ready, so captions
    // set by one test don't carry into the next.
    queries::ColumnCaptions() = QStringList(16);
}

void QueryTest::TearDown() {
    DbTest::TearDown();
}

} // namespace querytest
