/*
 * Lays a banded report out into pages and paints them onto any device at the resolution it is
 * given. A Report owns its sections, and each section owns its controls, both in deques; controls
 * are found by name, ignoring letter case, searching sections in the order they were added.
 * paginate turns the visible sections and the data rows into pages, each a list of bands holding a
 * section, a row and a top in millimetres. The result is cached in m_paged, and pageCount,
 * paintPage and render each call paginate before reading it. savePdf renders into memory, repairs
 * the text layer, then replaces the file in one commit, and print sends PDF-to-file output through
 * it.
 */
#include "report/Report.h"

#include "base/Numbers.h"
#include "base/Titles.h"

#include "report/PdfText.h"

#include <QBuffer>
#include <QSaveFile>

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double kMmPerInch = 25.4;

// Millimetres to device units: at 600 dpi, 25.4 mm is 600 units and 1 mm is about 23.6.
double px(double mm, double dpi) {
    return mm * dpi / kMmPerInch;
}

QRectF toDevice(const QRectF& mm, double top, double dpiX, double dpiY) {
    return QRectF(px(mm.x(), dpiX), px(mm.y() + top, dpiY), px(mm.width(), dpiX),
                  px(mm.height(), dpiY));
}

} // namespace

// ------------------------------------------------------------------------------------- Section

Section::Section(QString name, SectionKind kind, double heightMm)
    : m_name(std::move(name))
    , m_kind(kind)
    , m_height(heightMm) {}

// Names are not checked for duplicates, and lookups return the first match. The returned reference
// stays valid while more controls are added.
Control& Section::addLabel(const QString& name, const QRectF& rect, const QString& caption,
                           const TextStyle& style) {
    Control& c = m_controls.emplace_back();
    c.kind = Control::Kind::Label;
    c.name = name;
    c.rect = rect;
    c.caption = caption;
    c.style = style;
    return c;
}

Control& Section::addField(const QString& name, const QRectF& rect, const QString& dataField,
                           const TextStyle& style) {
    Control& c = m_controls.emplace_back();
    c.kind = Control::Kind::Field;
    c.name = name;
    c.rect = rect;
    c.dataField = dataField;
    c.style = style;
    return c;
}

Control& Section::addLine(const QString& name, const QRectF& rect) {
    Control& c = m_controls.emplace_back();
    c.kind = Control::Kind::Line;
    c.name = name;
    c.rect = rect;
    return c;
}

// Linear search in insertion order; null when no control has the name.
Control* Section::control(const QString& name) {
    for (Control& c : m_controls) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// -------------------------------------------------------------------------------------- Report

Report::Report(QString name)
    : m_name(std::move(name))
    , m_pageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                   QPageLayout::Millimeter)
    // A CJK face first, so Chinese prints with one consistent font and embeds in the PDF.
    , m_fontFamilies{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                     QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("sans-serif")} {}

Report::~Report() = default;

// A new section can add bands, so the pages must be recomputed. Changing a section's height,
// visibility or page break later does not do this; invalidate() must be called after those
// changes.
Section& Report::addSection(const QString& name, SectionKind kind, double heightMm) {
    m_paged = false;
    return m_sections.emplace_back(name, kind, heightMm);
}

Section* Report::section(const QString& name) {
    for (Section& s : m_sections) {
        if (s.name().compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

// A name used in two sections resolves to the control in the section added first.
Control* Report::control(const QString& name) {
    for (Section& s : m_sections) {
        if (Control* c = s.control(name))
            return c;
    }
    return nullptr;
}

// control() returns the first match of any kind, so a field with this name found earlier makes
// this return false.
bool Report::setLabelCaption(const QString& labelName, const QString& caption) {
    Control* c = control(labelName);
    if (!c || c->kind != Control::Kind::Label)
        return false;
    c->caption = caption;
    return true;
}

// Unlike setLabelCaption, this skips controls of other kinds while searching.
QString Report::labelCaption(const QString& labelName) const {
    for (const Section& s : m_sections) {
        for (const Control& c : s.controls()) {
            if (c.kind == Control::Kind::Label &&
                c.name.compare(labelName, Qt::CaseInsensitive) == 0)
                return c.caption;
        }
    }
    return {};
}

bool Report::bindField(const QString& fieldName, const QString& column) {
    Control* c = control(fieldName);
    if (!c || c->kind != Control::Kind::Field)
        return false;
    c->dataField = column;
    return true;
}

// Paper width minus the left and right margins: 210 − 15 − 15 = 180 mm for the default layout.
double Report::printableWidth() const {
    return m_pageLayout.paintRect(QPageLayout::Millimeter).width();
}

// The number of detail bands follows the row count, so the pages must be recomputed.
void Report::setDataSource(data::Recordset rows) {
    m_rows = std::move(rows);
    m_paged = false;
}

// Unbound fields are skipped. A column missing for several fields is listed once for each of them.
QStringList Report::missingColumns() const {
    QStringList missing;
    for (const Section& s : m_sections) {
        for (const Control& c : s.controls()) {
            if (c.kind == Control::Kind::Field && !c.dataField.isEmpty() &&
                !m_rows.hasColumn(c.dataField))
                missing << c.dataField;
        }
    }
    return missing;
}

void Report::paginate() {
    if (m_paged)
        return;
    m_pages.clear();
    // Printable height: 297 − 30 = 267 mm for the default layout.
    const double pageHeight = m_pageLayout.paintRect(QPageLayout::Millimeter).height();

    auto visibleOf = [this](SectionKind kind) {
        std::vector<const Section*> result;
        for (const Section& s : m_sections) {
            if (s.kind() == kind && s.isVisible())
                result.push_back(&s);
        }
        return result;
    };
    const auto reportHeaders = visibleOf(SectionKind::ReportHeader);
    const auto pageHeaders = visibleOf(SectionKind::PageHeader);
    const auto details = visibleOf(SectionKind::Detail);
    const auto pageFooters = visibleOf(SectionKind::PageFooter);
    const auto reportFooters = visibleOf(SectionKind::ReportFooter);

    double footerHeight = 0;
    for (const Section* s : pageFooters)
        footerHeight += s->height();
    // Body bands must end above this line, where the page footers begin. With one 10 mm footer it
    // lies at 257 mm.
    const double bottom = pageHeight - footerHeight;

    double y = 0;
    bool headersPlaced = false; // page headers of the current page
    bool hasBody = false;       // anything but page headers on the current page
    bool breakPending = false;

    auto newPage = [&] {
        m_pages.emplace_back();
        y = 0;
        headersPlaced = false;
        hasBody = false;
        breakPending = false;
    };
    auto placePageHeaders = [&] {
        if (headersPlaced)
            return;
        headersPlaced = true;
        for (const Section* s : pageHeaders) {
            m_pages.back().bands.push_back({s, -1, y});
            y += s->height();
        }
    };
    // Places one band; a band that does not fit goes to the next page, unless it is alone there.
    auto place = [&](const Section* s, int row, bool withPageHeaders) {
        const bool before =
            s->pageBreak() == PageBreak::Before || s->pageBreak() == PageBreak::BeforeAndAfter;
        // An After break on the previous band always starts a new page. A Before break starts one
        // only if the page already holds body bands, so a band that already heads a page does not
        // leave an empty page behind it.
        if (breakPending || (before && hasBody))
            newPage();
        if (withPageHeaders)
            placePageHeaders();
        // The 1e-6 tolerance lets a band that exactly fills the space stay on the page. Example:
        // at y = 250 with bottom = 257, an 8 mm band reaches 258 and moves to a new page. A band
        // taller than an empty page is placed anyway and overflows, because moving it would repeat
        // forever.
        if (y + s->height() > bottom + 1e-6 && hasBody) {
            newPage();
            if (withPageHeaders)
                placePageHeaders();
        }
        m_pages.back().bands.push_back({s, row, y});
        y += s->height();
        hasBody = true;
        if (s->pageBreak() == PageBreak::After || s->pageBreak() == PageBreak::BeforeAndAfter)
            breakPending = true;
    };

    // Report headers are placed without page headers. On the first page, the page headers are
    // added below the report headers when the first detail band is placed.
    newPage();
    for (const Section* s : reportHeaders)
        place(s, -1, false);
    for (int row = 0; row < m_rows.recordCount(); ++row) {
        for (const Section* s : details)
            place(s, row, true);
    }
    // The page headers print even when there are no rows, so an empty report keeps its headings.
    if (!headersPlaced) {
        // No detail band was placed here, so a pending break can only come from a report header.
        if (breakPending)
            newPage();
        placePageHeaders();
    }
    // Report footers take page headers, so a footer that spills onto a new page still gets that
    // page's headings.
    for (const Section* s : reportFooters)
        place(s, -1, true);

    // Footers are added only after every page exists, at the same bottom position on each page,
    // and they are painted after the body bands.
    for (Page& page : m_pages) {
        double footerTop = bottom;
        for (const Section* s : pageFooters) {
            page.bands.push_back({s, -1, footerTop});
            footerTop += s->height();
        }
    }
    m_paged = true;
}

// There is at least one page, because paginate opens the first page before placing anything.
int Report::pageCount() {
    paginate();
    return static_cast<int>(m_pages.size());
}

QFont Report::fontFor(const TextStyle& style, double dpiY) const {
    QFont font;
    font.setFamilies(m_fontFamilies);
    // Points to device pixels: 10 pt at 600 dpi gives lround(83.33) = 83 px. The floor of 1 keeps
    // very small sizes drawable.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.pointSize * dpiY / 72.0))));
    font.setBold(style.bold);
    // Shaping swaps the digits of a Latin run for glyphs outside the font's character map, and
    // the PDF writer can only name the characters of glyphs it finds there: "BLT-5M710" would
    // read back as "BLT- M". Latin and Chinese need no shaping, so every glyph keeps its name.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QString Report::fieldText(const Control& field, int row) const {
    // Bands with row −1 (headers and footers) and fields whose column is missing print empty.
    if (row < 0 || row >= m_rows.recordCount())
        return {};
    const int column = m_rows.columnIndex(field.dataField);
    if (column < 0)
        return {};
    const QString text = m_rows.displayText(row, column);
    return field.money ? core::moneyText(text) : text;
}

// Lines are 0.3 mm wide and drawn along the top edge of the rectangle. Text is kept to a single
// line and elided on the right to fit the width; %p is the 1-based page number and %P the page
// count.
void Report::paintBand(QPainter& painter, const Band& band, int page, double dpiX, double dpiY) {
    for (const Control& c : band.section->controls()) {
        if (!c.visible)
            continue;
        const QRectF rect = toDevice(c.rect, band.top, dpiX, dpiY);
        if (c.kind == Control::Kind::Line) {
            QPen pen(Qt::black);
            pen.setWidthF(px(0.3, dpiY));
            painter.setPen(pen);
            painter.drawLine(rect.topLeft(), rect.topRight());
            continue;
        }
        QString text;
        if (c.kind == Control::Kind::Label) {
            text = c.caption;
            text.replace(QLatin1String("%p"), QString::number(page + 1));
            text.replace(QLatin1String("%P"), QString::number(m_pages.size()));
        } else {
            text = fieldText(c, band.row);
        }
        const QFont font = fontFor(c.style, dpiY);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // Metrics are taken on the painter's device, so the elision width is measured at the same
        // resolution the text is drawn at.
        const QFontMetricsF metrics(font, painter.device());
        const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
        painter.drawText(rect, static_cast<int>(c.style.alignment) | Qt::TextSingleLine, shown);
    }
}

void Report::paintPage(QPainter& painter, int page, double dpiX, double dpiY) {
    paginate();
    if (page < 0 || page >= static_cast<int>(m_pages.size()))
        return;
    // Restoring afterwards keeps this page's pen and font from leaking into the caller's painter.
    painter.save();
    for (const Band& band : m_pages[static_cast<std::size_t>(page)].bands)
        paintBand(painter, band, page, dpiX, dpiY);
    painter.restore();
}

bool Report::render(QPagedPaintDevice& device) {
    paginate();
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The device's logical dpi maps the layout's millimetres onto that device's own units.
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    for (int page = 0; page < static_cast<int>(m_pages.size()); ++page) {
        if (page > 0 && !device.newPage())
            return false;
        paintPage(painter, page, dpiX, dpiY);
    }
    return painter.end();
}

bool Report::print(QPrinter& printer) {
    // "Print to file" as PDF: the printer's own PDF engine names CJK glyphs by the radicals that
    // share them, so the file would read "⼊库" for "入库". The saved PDF is the same pages with
    // its text layer repaired.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return savePdf(printer.outputFileName());
    // The bands were laid out for the report's own paper and margins.
    printer.setPageLayout(m_pageLayout);
    // The print job is named by the caption, or by the report name when there is no caption.
    printer.setDocName(m_caption.isEmpty() ? m_name : m_caption);
    return render(printer);
}

bool Report::savePdf(const QString& path) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer is destroyed at the end of this block, which finishes the PDF in the buffer
        // before it is read.
        QPdfWriter writer(&buffer);
        writer.setPageLayout(m_pageLayout);
        writer.setResolution(600);
        writer.setTitle(m_caption.isEmpty() ? m_name : m_caption);
        writer.setCreator(QString::fromLatin1(core::kClientTitle));
        if (!render(writer))
            return false;
    }
    QByteArray pdf = buffer.data();
    QFont font;
    font.setFamilies(m_fontFamilies);
    // The same font families fontFor uses are passed here, so the repair maps glyphs of the fonts
    // that were actually embedded.
    repairTextLayer(pdf, font);
    // Written whole or not at all: a half-written file must not replace an earlier one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write fails before commit is reached, and a QSaveFile that is never committed leaves
    // the existing file untouched.
    return file.write(pdf) == pdf.size() && file.commit();
}

} // namespace report
