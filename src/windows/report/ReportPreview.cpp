/*
 * Shows one Report in a top-level window that owns it, drawing one page at a time as an image at
 * screen resolution times the zoom. refresh is the single step that re-reads the page count,
 * updates the counter and button states, and repaints the image; page moves, zoom changes and
 * setPageFormat all end in it. The window deletes itself, and the report with it, when closed. Its
 * object name is the report's name, which lets findPreview find an open preview of that report.
 * showPreview creates the window, sets its page-counter format from the session's messages and
 * shows it.
 */
#include "report/ReportPreview.h"

#include "session/Session.h"
#include "ui/Dialogs.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace report {

namespace {

// At 100% pages are drawn at 96 dpi; at 150% they are drawn at 144 dpi.
constexpr double kScreenDpi = 96.0;

// The page takes the wheel and the keys; the buttons are reached by Tab.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    QPushButton* button = ui::newButton(parent, name, caption);
    // With Tab focus only, clicking a button does not move keyboard focus to it.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

ReportPreview::ReportPreview(std::unique_ptr<Report> report, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_report(std::move(report)) {
    // findPreview matches windows on this name.
    setObjectName(m_report->name());
    // Closing destroys the window and, through m_report, the report.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_report->caption());

    cmdPrint = makeButton(this, "cmdPrint", QStringLiteral("打印(&P)"));
    cmdSavePdf = makeButton(this, "cmdSavePdf", QStringLiteral("另存为PDF(&S)"));
    cmdFirst = makeButton(this, "cmdFirst", QStringLiteral("首页"));
    cmdPrevious = makeButton(this, "cmdPrevious", QStringLiteral("上一页"));
    cmdNext = makeButton(this, "cmdNext", QStringLiteral("下一页"));
    cmdLast = makeButton(this, "cmdLast", QStringLiteral("末页"));
    cmdClose = makeButton(this, "cmdClose", QStringLiteral("关闭(&C)"));
    lblPage = new QLabel(this);
    // Not named: its text is the page counter, never a caption row.
    cboZoom = new QComboBox(this);
    cboZoom->setObjectName(QStringLiteral("cboZoom"));
    for (int percent : {50, 75, 100, 125, 150, 200})
        cboZoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Index 2 is 100%. It is set before the signal is connected below, so it does not trigger
    // cboZoom_Change here.
    cboZoom->setCurrentIndex(2);

    // Created without a parent; setWidget below hands ownership to the scroll area.
    pageView = new QLabel;
    pageView->setObjectName(QStringLiteral("pageView"));
    pageView->setAlignment(Qt::AlignCenter);
    pageArea = new QScrollArea(this);
    pageArea->setObjectName(QStringLiteral("pageArea"));
    pageArea->setWidget(pageView);
    pageArea->setWidgetResizable(true);
    pageArea->setBackgroundRole(QPalette::Dark);

    auto* bar = new QHBoxLayout;
    bar->addWidget(cmdPrint);
    bar->addWidget(cmdSavePdf);
    bar->addSpacing(12);
    bar->addWidget(cmdFirst);
    bar->addWidget(cmdPrevious);
    bar->addWidget(lblPage);
    bar->addWidget(cmdNext);
    bar->addWidget(cmdLast);
    bar->addSpacing(12);
    bar->addWidget(cboZoom);
    bar->addStretch(1);
    bar->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(pageArea, 1);

    connect(cmdPrint, &QPushButton::clicked, this, &ReportPreview::cmdPrint_Click);
    connect(cmdSavePdf, &QPushButton::clicked, this, &ReportPreview::cmdSavePdf_Click);
    connect(cmdFirst, &QPushButton::clicked, this, &ReportPreview::cmdFirst_Click);
    connect(cmdPrevious, &QPushButton::clicked, this, &ReportPreview::cmdPrevious_Click);
    connect(cmdNext, &QPushButton::clicked, this, &ReportPreview::cmdNext_Click);
    connect(cmdLast, &QPushButton::clicked, this, &ReportPreview::cmdLast_Click);
    connect(cmdClose, &QPushButton::clicked, this, &ReportPreview::cmdClose_Click);
    connect(cboZoom, &QComboBox::currentIndexChanged, this, &ReportPreview::cboZoom_Change);

    const QSizeF paper = m_report->pageLayout().fullRect(QPageLayout::Millimeter).size();
    // Width fits the paper at 100%: A4 is 210 mm × 96 / 25.4 ≈ 793 px, plus 60 px for the frame
    // and scroll bar.
    resize(static_cast<int>(paper.width() * kScreenDpi / 25.4) + 60, 760);
    refresh();
}

ReportPreview::~ReportPreview() = default;

QImage ReportPreview::pageImage(int page, double zoom) const {
    const double dpi = kScreenDpi * zoom;
    const QPageLayout& layout = m_report->pageLayout();
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    const QRectF printable = layout.paintRect(QPageLayout::Millimeter);
    // The image covers the whole sheet. For A4 at 100% that is about 794 × 1123 px.
    QImage image(QSize(qRound(paper.width() * dpi / 25.4), qRound(paper.height() * dpi / 25.4)),
                 QImage::Format_RGB32);
    // The image's resolution is set to the drawing dpi, so the font metrics paintBand reads from
    // the device match the sizes it draws.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Moves the origin to the printable area's top left, where band tops are measured from. A 15
    // mm margin is about 56.7 px at 96 dpi.
    painter.translate(printable.left() * dpi / 25.4, printable.top() * dpi / 25.4);
    m_report->paintPage(painter, page, dpi, dpi);
    return image;
}

void ReportPreview::showPage(int page) {
    // Out-of-range requests land on the first or last page.
    m_page = std::clamp(page, 0, std::max(0, m_report->pageCount() - 1));
    refresh();
}

void ReportPreview::cmdLast_Click() {
    showPage(m_report->pageCount() - 1);
}

void ReportPreview::cboZoom_Change() {
    m_zoom = cboZoom->currentData().toDouble();
    refresh();
}

void ReportPreview::setPageFormat(const QString& format) {
    m_pageFormat = format;
    refresh();
}

void ReportPreview::refresh() {
    const int pages = m_report->pageCount();
    // The format takes the 1-based page number as %1 and the page count as %2.
    lblPage->setText(m_pageFormat.arg(m_page + 1).arg(pages));
    cmdFirst->setEnabled(m_page > 0);
    cmdPrevious->setEnabled(m_page > 0);
    cmdNext->setEnabled(m_page + 1 < pages);
    cmdLast->setEnabled(m_page + 1 < pages);
    pageView->setPixmap(QPixmap::fromImage(pageImage(m_page, m_zoom)));
}

void ReportPreview::cmdPrint_Click() {
    // The report's layout is set before the dialog so the dialog offers the report's paper; print
    // sets the layout again.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_report->pageLayout());
    if (!ui::printDialogBox(this, printer))
        return;
    // Read before printing, so a failure can be reported against the file the dialog chose.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    const QString file = printer.outputFileName();
    if (!m_report->print(printer)) {
        if (toFile)
            tellNotWritten(file);
        else
            ui::msgBox(this, QStringLiteral("打印失败。"), windowTitle(), ui::MsgIcon::Critical);
        return;
    }
    if (toFile)
        tellWritten(file);
}

void ReportPreview::tellWritten(const QString& path) {
    ui::msgBox(this,
               QStringLiteral("PDF 文件已保存：") +
                   QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
               windowTitle(), ui::MsgIcon::Information);
}

void ReportPreview::tellNotWritten(const QString& path) {
    ui::msgBox(this,
               QStringLiteral("无法写入文件，PDF 未保存：") +
                   QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
               windowTitle(), ui::MsgIcon::Critical);
}

void ReportPreview::cmdSavePdf_Click() {
    // Suggests the report's name as the file name in the home directory.
    const QString suggested = QDir::home().filePath(m_report->name() + QStringLiteral(".pdf"));
    const std::optional<QString> chosen =
        ui::saveFileBox(this, cmdSavePdf->text().remove(QLatin1Char('&')), suggested,
                        QStringLiteral("PDF (*.pdf)"));
    if (!chosen)
        return;
    const QString& path = *chosen;
    if (m_report->savePdf(path))
        tellWritten(path);
    else
        tellNotWritten(path);
}

// PageDown, PageUp, Home and End act as the navigation buttons, and Escape closes the window. Any
// other key goes to QWidget.
void ReportPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        cmdNext_Click();
        return;
    case Qt::Key_PageUp:
        cmdPrevious_Click();
        return;
    case Qt::Key_Home:
        cmdFirst_Click();
        return;
    case Qt::Key_End:
        cmdLast_Click();
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Returns the first visible preview whose object name equals the report name exactly, letter case
// included; hidden previews are skipped.
ReportPreview* findPreview(const QString& reportName) {
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        auto* preview = qobject_cast<ReportPreview*>(window);
        if (preview && preview->objectName() == reportName && preview->isVisible())
            return preview;
    }
    return nullptr;
}

ReportPreview* showPreview(const core::Session& session, std::unique_ptr<Report> report,
                           QWidget* owner) {
    auto* preview = new ReportPreview(std::move(report), owner);
    // "Page %1 of %2" in the interface language.
    constexpr int kMsgPageOf = 9328;
    ui::captionsFollowLanguage(session, preview, [preview, &session] {
        // Falls back to the built-in Chinese counter text when the session has no message for this
        // number.
        preview->setPageFormat(
            session.messageTextIfAny(kMsgPageOf).value_or(QStringLiteral("第 %1 页，共 %2 页")));
    });
    preview->show();
    return preview;
}

} // namespace report
