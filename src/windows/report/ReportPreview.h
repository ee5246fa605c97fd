#pragma once

#include "report/Report.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace core {
class Session;
}

namespace report {

// The preview of a report: one page at a time, page by page, zoom, print and save as PDF.
// Not modal; it owns its report and is named after it, so there is one preview per report kind.
class ReportPreview final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportPreview)

public:
    explicit ReportPreview(std::unique_ptr<Report> report, QWidget* parent = nullptr);
    ~ReportPreview() override;

    Report& report() { return *m_report; }
    int currentPage() const { return m_page; }
    void showPage(int page);
    // The page line under the buttons: %1 the page shown, %2 the number of pages.
    void setPageFormat(const QString& format);
    // The page as the preview shows it (white paper, margins included) at the given zoom.
    QImage pageImage(int page, double zoom) const;

    void cmdPrint_Click();
    void cmdSavePdf_Click();
    void cmdFirst_Click() { showPage(0); }
    void cmdPrevious_Click() { showPage(m_page - 1); }
    void cmdNext_Click() { showPage(m_page + 1); }
    void cmdLast_Click();
    void cboZoom_Change();
    void cmdClose_Click() { close(); }

    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdSavePdf = nullptr;
    QPushButton* cmdFirst = nullptr;
    QPushButton* cmdPrevious = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdLast = nullptr;
    QLabel* lblPage = nullptr;
    QString m_pageFormat = QStringLiteral("第 %1 页，共 %2 页");
    QComboBox* cboZoom = nullptr;
    QPushButton* cmdClose = nullptr;
    QScrollArea* pageArea = nullptr;
    QLabel* pageView = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    // Where a PDF was written, or that it was not: the file itself gives no sign.
    void tellWritten(const QString& path);
    void tellNotWritten(const QString& path);

    std::unique_ptr<Report> m_report;
    int m_page = 0;
    double m_zoom = 1.0;
};

// The open preview of a report kind (by report name), or null.
ReportPreview* findPreview(const QString& reportName);
// Shows a report in a new preview window that closes with `owner`; the caption rows of the
// report's name caption the preview's buttons, in the session's language.
ReportPreview* showPreview(const core::Session& session, std::unique_ptr<Report> report,
                           QWidget* owner);

} // namespace report
