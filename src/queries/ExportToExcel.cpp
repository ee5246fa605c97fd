/*
 * Exports a recordset to an .xlsx file with libxlsxwriter and opens it in the desktop spreadsheet
 * application. ExportToExcel makes a private temporary folder, opens a constant-memory workbook,
 * and hands the rows to WorkbookWriter, which writes the caption header and then one typed row per
 * record. A progress dialog with cancel appears only for large exports. Failures and cancellation
 * delete the folder; on success it stays for the application that opens the file.
 */
#include "queries/ExportToExcel.h"
#include "core/Titles.h"

#include "core/Numbers.h"
#include "data/Recordset.h"
#include "ui/Dialogs.h"
#include "ui/Launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <memory>
#include <string>

namespace queries {

namespace {

// Below this many rows the export is quick enough to run without a progress window.
constexpr int kProgressRows = 5000;
// Progress is updated and events are processed at rows 0, 1000, 2000 and so on, so a cancel takes
// effect within 1000 rows.
constexpr int kProgressStep = 1000;

void showFailure(QWidget* window, const QString& description) {
    ui::MsgBox(window, description, QString::fromLatin1(core::kClientTitle), ui::MsgIcon::Critical);
}

QString describe(lxw_error error) {
    // libxlsxwriter's own text for the error code.
    return QString::fromUtf8(lxw_strerror(error));
}

// Writes one recordset into one sheet. It holds a reference to the rows, so the recordset must
// outlive the writer.
class WorkbookWriter {
public:
    WorkbookWriter(const data::Recordset& rows, lxw_workbook* workbook, lxw_worksheet* sheet)
        : m_rows(rows)
        , m_sheet(sheet) {
        // Both formats are made once per workbook and shared by every date cell: datetime columns
        // show seconds, date columns only the day.
        m_dateTime = workbook_add_format(workbook);
        format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
        m_date = workbook_add_format(workbook);
        format_set_num_format(m_date, "yyyy-mm-dd");
    }

    lxw_error writeHeader(const QStringList& captions) {
        for (int column = 0; column < m_rows.columnCount(); ++column) {
            // Column i takes caption slot i; a missing slot or a caption that is blank after
            // trimming leaves that header cell empty.
            const QByteArray caption = captions.value(column).trimmed().toUtf8();
            if (caption.isEmpty())
                continue;
            const lxw_error error = worksheet_write_string(
                m_sheet, 0, static_cast<lxw_col_t>(column), caption.constData(), nullptr);
            if (error != LXW_NO_ERROR)
                return error;
        }
        return LXW_NO_ERROR;
    }

    // Sheet row `sheetRow` from view row `viewRow`; null cells stay blank.
    lxw_error writeRow(int viewRow, lxw_row_t sheetRow) {
        for (int column = 0; column < m_rows.columnCount(); ++column) {
            // Null cells are skipped and stay blank rather than showing 0 or an empty string.
            if (m_rows.isNull(viewRow, column))
                continue;
            const auto col = static_cast<lxw_col_t>(column);
            lxw_error error = LXW_NO_ERROR;
            switch (m_rows.columnKind(column)) {
            case data::ColumnKind::Integer:
                error = worksheet_write_number(
                    m_sheet, sheetRow, col, static_cast<double>(m_rows.integerAt(viewRow, column)),
                    nullptr);
                break;
            case data::ColumnKind::Double:
                error = worksheet_write_number(m_sheet, sheetRow, col,
                                               m_rows.doubleAt(viewRow, column), nullptr);
                break;
            case data::ColumnKind::Decimal:
                error = worksheet_write_number(m_sheet, sheetRow, col,
                                               core::decimalValue(m_rows.bytesAt(viewRow, column)),
                                               nullptr);
                break;
            case data::ColumnKind::DateTime:
            case data::ColumnKind::Date: {
                // The value packs the digits yyyyMMddhhmmss into one integer; each part is taken
                // by dividing by a power of ten and keeping the last two digits, while the year
                // keeps everything above the lower ten digits.
                const std::int64_t packed = m_rows.integerAt(viewRow, column);
                lxw_datetime when{};
                when.year = static_cast<int>(packed / 10000000000);
                when.month = static_cast<int>(packed / 100000000 % 100);
                when.day = static_cast<int>(packed / 1000000 % 100);
                when.hour = static_cast<int>(packed / 10000 % 100);
                when.min = static_cast<int>(packed / 100 % 100);
                when.sec = static_cast<double>(packed % 100);
                const bool dateOnly = m_rows.columnKind(column) == data::ColumnKind::Date;
                error = worksheet_write_datetime(m_sheet, sheetRow, col, &when,
                                                 dateOnly ? m_date : m_dateTime);
                break;
            }
            case data::ColumnKind::Text:
                // The bytes are copied into m_text so the C call gets a terminated string; the
                // buffer is reused for every text cell.
                m_text.assign(m_rows.bytesAt(viewRow, column));
                error = worksheet_write_string(m_sheet, sheetRow, col, m_text.c_str(), nullptr);
                break;
            }
            if (error != LXW_NO_ERROR)
                return error;
        }
        return LXW_NO_ERROR;
    }

private:
    const data::Recordset& m_rows;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_dateTime = nullptr;
    lxw_format* m_date = nullptr;
    std::string m_text;
};

} // namespace

bool ExportToExcel(QWidget* window, const data::Recordset& rows, const QStringList& captions,
                   const QString& sheetName) {
    // An empty result writes no file and shows nothing.
    if (rows.recordCount() < 1)
        return false;

    // Each export gets a folder of its own, so a workbook still open from an earlier export
    // is never overwritten.
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("korvane-export-XXXXXX")));
    if (!folder.isValid()) {
        showFailure(window, folder.errorString());
        return false;
    }
    const QString path = folder.filePath(sheetName + QStringLiteral(".xlsx"));
    const QByteArray pathBytes = QFile::encodeName(path);
    // options.tmpdir points into these bytes, so they must outlive workbook_close, which they do
    // as locals of this function.
    QByteArray tmpBytes = QFile::encodeName(folder.path());

    // The writer prints numbers with the C library: on a decimal-comma workstation every number
    // in the file, margins included, would come out with a comma and not read back as a number.
    const core::CNumericScope pointDecimals;

    // Constant-memory mode streams each finished row to disk, so a large result does not
    // double the window's memory while it is written.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpBytes.data();
    lxw_workbook* workbook = workbook_new_opt(pathBytes.constData(), &options);
    // workbook_new_opt returns no error code, so a null workbook is reported as an allocation
    // failure.
    if (!workbook) {
        showFailure(window, describe(LXW_ERROR_MEMORY_MALLOC_FAILED));
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.toUtf8().constData());
    if (!sheet) {
        // The workbook is closed before returning.
        workbook_close(workbook);
        showFailure(window, describe(LXW_ERROR_CREATING_TMPFILE));
        return false;
    }

    WorkbookWriter writer(rows, workbook, sheet);
    // A header error makes the loop condition false, so no rows are written.
    lxw_error error = writer.writeHeader(captions);
    const int count = rows.recordCount();
    std::unique_ptr<QProgressDialog> progress;
    if (count >= kProgressRows) {
        progress =
            std::make_unique<QProgressDialog>(QStringLiteral("正在导出 %1 条记录…").arg(count),
                                              QStringLiteral("取消"), 0, count, window);
        progress->setWindowTitle(QString::fromLatin1(core::kClientTitle));
        // Modal, so the user can watch and cancel but not search again under the export.
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        progress->show();
    }
    bool cancelled = false;
    for (int row = 0; row < count && error == LXW_NO_ERROR; ++row) {
        // Sheet row 0 holds the header, so view row 0 goes to sheet row 1.
        error = writer.writeRow(row, static_cast<lxw_row_t>(row + 1));
        if (progress && row % kProgressStep == 0) {
            progress->setValue(row);
            // Pending events run here, so the window repaints and the cancel button answers.
            QCoreApplication::processEvents();
            if (progress->wasCanceled()) {
                cancelled = true;
                break;
            }
        }
    }
    progress.reset();

    // The workbook is always closed, even after a failure; an earlier write error takes precedence
    // over the close error.
    const lxw_error closeError = workbook_close(workbook);
    if (error == LXW_NO_ERROR)
        error = closeError;
    if (cancelled || error != LXW_NO_ERROR) {
        // The partial file goes with the folder; a cancel returns false without a message.
        folder.remove();
        if (!cancelled)
            showFailure(window, describe(error));
        return false;
    }
    // The folder must outlive this function because the spreadsheet application opens the file
    // after it returns.
    folder.setAutoRemove(false);
    if (!ui::launcher().open(path)) {
        // The file stays on disk, and its path is shown so the user can open it by hand.
        showFailure(window, QStringLiteral("没有可以打开电子表格的应用程序，文件已保存在：%1")
                                .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

} // namespace queries
