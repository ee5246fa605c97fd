#include "queries/ExportToExcel.h"
#include "base/Titles.h"

#include "base/Numbers.h"
#include "data/Recordset.h"
#include "queries/QueryRules.h"
#include "ui/Dialogs.h"
#include "ui/Launcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTableView>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace queries {

namespace {

// Below this many rows the export is quick enough to run without a progress window.
constexpr int kProgressRows = 5000;
constexpr int kProgressStep = 1000;

// Column widths in the sheet's character units (the width of a digit in the default font):
// room for the widest cell, a little air, and a limit so one long description does not push
// the other columns off the screen.
constexpr double kWidthPadding = 2;
constexpr double kMinimumWidth = 8;
constexpr double kMaximumWidth = 60;
constexpr int kDateTimeWidth = 19; // yyyy-mm-dd hh:mm:ss
constexpr int kDateWidth = 10;     // yyyy-mm-dd

bool isWide(char32_t c) {
    // East Asian wide and full-width characters take about two digits' room.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

// Width of UTF-8 text in character units.
int textWidth(std::string_view utf8) {
    int width = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        width += isWide(c) ? 2 : 1;
        i += static_cast<std::size_t>(length);
    }
    return width;
}

void showFailure(QWidget* window, const QString& description) {
    ui::msgBox(window, description, QString::fromLatin1(core::kClientTitle), ui::MsgIcon::Critical);
}

QString describe(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

bool copyWhole(const QString& from, const QString& to, QString& reason) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        reason = source.errorString();
        return false;
    }
    // Written whole or not at all: a half-written copy must not replace an earlier file.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) != source.size() ||
        !target.commit()) {
        reason = target.errorString();
        return false;
    }
    return true;
}

// Nothing here can open the workbook: instead of leaving it in a temporary folder, the clerk
// chooses where to keep it, and is asked again when that place cannot be written.
bool offerToSave(QWidget* window, const QString& written) {
    const QString suggested = QDir::home().filePath(QFileInfo(written).fileName());
    for (;;) {
        const std::optional<QString> chosen = ui::saveFileBox(
            window, QStringLiteral("没有可以打开电子表格的程序，请选择导出文件的保存位置"),
            suggested, QStringLiteral("Excel 工作簿 (*.xlsx)"));
        if (!chosen)
            return false;
        QString reason;
        if (copyWhole(written, *chosen, reason)) {
            // Nothing opens it, so nothing else would show the clerk it is there.
            ui::msgBox(window,
                       QStringLiteral("导出文件已保存：") +
                           QDir::toNativeSeparators(QFileInfo(*chosen).absoluteFilePath()),
                       QString::fromLatin1(core::kClientTitle), ui::MsgIcon::Information);
            return true;
        }
        showFailure(window, QStringLiteral("导出文件无法保存到 %1：%2")
                                .arg(QDir::toNativeSeparators(*chosen), reason));
    }
}

class WorkbookWriter {
public:
    WorkbookWriter(const data::Recordset& rows, lxw_workbook* workbook, lxw_worksheet* sheet)
        : m_rows(rows)
        , m_sheet(sheet) {
        m_dateTime = workbook_add_format(workbook);
        format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
        m_date = workbook_add_format(workbook);
        format_set_num_format(m_date, "yyyy-mm-dd");
        // Money stays a number the sheet can add up, shown with its cents.
        m_moneyFormat = workbook_add_format(workbook);
        format_set_num_format(m_moneyFormat, "0.00");
        m_widths.assign(static_cast<std::size_t>(rows.columnCount()), 0);
        for (int column = 0; column < rows.columnCount(); ++column)
            m_money.push_back(isMoneyColumn(rows.columnName(column)));
    }

    lxw_error writeHeader(const QStringList& captions) {
        for (int column = 0; column < m_rows.columnCount(); ++column) {
            const QByteArray caption = captions.value(column).trimmed().toUtf8();
            if (caption.isEmpty())
                continue;
            widen(column, textWidth(caption.toStdString()));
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
            if (m_rows.isNull(viewRow, column))
                continue;
            const auto col = static_cast<lxw_col_t>(column);
            lxw_error error = LXW_NO_ERROR;
            switch (m_rows.columnKind(column)) {
            case data::ColumnKind::Integer: {
                const std::int64_t value = m_rows.integerAt(viewRow, column);
                widen(column, static_cast<int>(std::to_string(value).size()));
                error = worksheet_write_number(m_sheet, sheetRow, col, static_cast<double>(value),
                                               nullptr);
                break;
            }
            case data::ColumnKind::Double: {
                const double value = m_rows.doubleAt(viewRow, column);
                // The general format shows at most about eleven characters of a number.
                widen(column, money(column)
                                  ? moneyWidth(QString::number(value, 'f', 2))
                                  : static_cast<int>(QByteArray::number(value, 'g', 10).size()));
                error = worksheet_write_number(m_sheet, sheetRow, col, value, formatOf(column));
                break;
            }
            case data::ColumnKind::Decimal: {
                const std::string_view text = m_rows.bytesAt(viewRow, column);
                widen(column, money(column) ? moneyWidth(QString::fromLatin1(
                                                  text.data(), static_cast<qsizetype>(text.size())))
                                            : static_cast<int>(text.size()));
                error = worksheet_write_number(m_sheet, sheetRow, col, core::decimalValue(text),
                                               formatOf(column));
                break;
            }
            case data::ColumnKind::DateTime:
            case data::ColumnKind::Date: {
                const std::int64_t packed = m_rows.integerAt(viewRow, column);
                lxw_datetime when{};
                when.year = static_cast<int>(packed / 10000000000);
                when.month = static_cast<int>(packed / 100000000 % 100);
                when.day = static_cast<int>(packed / 1000000 % 100);
                when.hour = static_cast<int>(packed / 10000 % 100);
                when.min = static_cast<int>(packed / 100 % 100);
                when.sec = static_cast<double>(packed % 100);
                const bool dateOnly = m_rows.columnKind(column) == data::ColumnKind::Date;
                widen(column, dateOnly ? kDateWidth : kDateTimeWidth);
                error = worksheet_write_datetime(m_sheet, sheetRow, col, &when,
                                                 dateOnly ? m_date : m_dateTime);
                break;
            }
            case data::ColumnKind::Text:
                m_text.assign(m_rows.bytesAt(viewRow, column));
                widen(column, textWidth(m_text));
                error = worksheet_write_string(m_sheet, sheetRow, col, m_text.c_str(), nullptr);
                break;
            }
            if (error != LXW_NO_ERROR)
                return error;
        }
        return LXW_NO_ERROR;
    }

    // Every column as wide as its widest cell, header included.
    lxw_error setColumnWidths() {
        for (std::size_t column = 0; column < m_widths.size(); ++column) {
            const double width =
                std::clamp(m_widths[column] + kWidthPadding, kMinimumWidth, kMaximumWidth);
            const auto col = static_cast<lxw_col_t>(column);
            const lxw_error error = worksheet_set_column(m_sheet, col, col, width, nullptr);
            if (error != LXW_NO_ERROR)
                return error;
        }
        return LXW_NO_ERROR;
    }

private:
    bool money(int column) const { return m_money[static_cast<std::size_t>(column)]; }
    lxw_format* formatOf(int column) const { return money(column) ? m_moneyFormat : nullptr; }
    static int moneyWidth(const QString& decimalText) {
        return static_cast<int>(core::moneyText(decimalText).size());
    }

    void widen(int column, int width) {
        double& widest = m_widths[static_cast<std::size_t>(column)];
        widest = std::max(widest, static_cast<double>(width));
    }

    const data::Recordset& m_rows;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_dateTime = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_moneyFormat = nullptr;
    std::vector<bool> m_money;
    std::string m_text;
    std::vector<double> m_widths;
};

} // namespace

bool ExportToExcel(QWidget* window, const data::Recordset& rows, const QStringList& captions,
                   const QString& sheetName) {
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
    if (!workbook) {
        showFailure(window, describe(LXW_ERROR_MEMORY_MALLOC_FAILED));
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.toUtf8().constData());
    if (!sheet) {
        workbook_close(workbook);
        showFailure(window, describe(LXW_ERROR_CREATING_TMPFILE));
        return false;
    }

    WorkbookWriter writer(rows, workbook, sheet);
    // The captions stay in sight while the clerk scrolls down the rows.
    worksheet_freeze_panes(sheet, 1, 0);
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
    if (error == LXW_NO_ERROR && !cancelled)
        error = writer.setColumnWidths();

    const lxw_error closeError = workbook_close(workbook);
    if (error == LXW_NO_ERROR)
        error = closeError;
    if (cancelled || error != LXW_NO_ERROR) {
        folder.remove();
        if (!cancelled)
            showFailure(window, describe(error));
        return false;
    }
    if (ui::launcher().open(path)) {
        // The spreadsheet application reads the file after this returns.
        folder.setAutoRemove(false);
        return true;
    }
    return offerToSave(window, path);
}

QStringList exportHeaders(const QTableView& grid, const QStringList& captions) {
    QStringList headers = captions;
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return headers;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid.isColumnHidden(column))
            continue;
        while (headers.size() <= column)
            headers << QString();
        headers[column] = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return headers;
}

} // namespace queries
