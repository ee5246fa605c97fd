#pragma once

#include "data/Recordset.h"

#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

namespace report {

// Where a band is printed: the report header once at the top of the first page, the page header
// and footer on every page, one detail band per data row, the report footer after the last row.
enum class SectionKind { ReportHeader, PageHeader, Detail, PageFooter, ReportFooter };

enum class PageBreak { None, Before, After, BeforeAndAfter };

// Text style of a control; sizes in points.
struct TextStyle {
    double pointSize = 10.0;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// One control of a section. Positions and sizes are millimetres from the section's top left.
struct Control {
    enum class Kind { Label, Field, Line };

    Kind kind = Kind::Label;
    QString name;
    QRectF rect;
    TextStyle style;
    // Label: the printed text; "%p" is replaced by the page number and "%P" by the page count.
    QString caption;
    // Field: the column of the data source whose value is printed (any letter case).
    QString dataField;
    // Field: an amount of money, printed with two decimals.
    bool money = false;
    bool visible = true;
};

class Section {
public:
    Section(QString name, SectionKind kind, double heightMm);

    const QString& name() const { return m_name; }
    SectionKind kind() const { return m_kind; }

    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }
    PageBreak pageBreak() const { return m_pageBreak; }
    void setPageBreak(PageBreak pageBreak) { m_pageBreak = pageBreak; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    Control& addLabel(const QString& name, const QRectF& rect, const QString& caption,
                      const TextStyle& style = {});
    Control& addField(const QString& name, const QRectF& rect, const QString& dataField = {},
                      const TextStyle& style = {});
    // A horizontal line across the rectangle's top edge.
    Control& addLine(const QString& name, const QRectF& rect);

    Control* control(const QString& name);
    const std::deque<Control>& controls() const { return m_controls; }

private:
    QString m_name;
    SectionKind m_kind;
    double m_height;
    PageBreak m_pageBreak = PageBreak::None;
    bool m_visible = true;
    // A deque keeps references to controls valid while more are added.
    std::deque<Control> m_controls;
};

// A banded report: named sections holding labels and fields bound by column name to a data
// source. A report is declared once (sections, controls, geometry), then given its rows; it can
// be paged, painted, printed and saved as PDF without any window.
class Report {
public:
    explicit Report(QString name);
    virtual ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const QString& name() const { return m_name; }
    // The caption of the preview window.
    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }

    // --- layout
    Section& addSection(const QString& name, SectionKind kind, double heightMm);
    Section* section(const QString& name);
    const std::deque<Section>& sections() const { return m_sections; }
    // A control of any section by name, or null.
    Control* control(const QString& name);
    // Sets the printed text of a label; false when there is no label of that name.
    bool setLabelCaption(const QString& labelName, const QString& caption);
    QString labelCaption(const QString& labelName) const;
    // Binds a field to a column of the data source; false when there is no field of that name.
    bool bindField(const QString& fieldName, const QString& column);

    // --- page geometry (A4 portrait, 15 mm margins unless set)
    void setPageLayout(const QPageLayout& layout) {
        m_pageLayout = layout;
        m_paged = false;
    }
    const QPageLayout& pageLayout() const { return m_pageLayout; }
    // Width available to sections, in millimetres.
    double printableWidth() const;
    void setFontFamilies(const QStringList& families) { m_fontFamilies = families; }

    // --- data
    void setDataSource(data::Recordset rows);
    const data::Recordset& dataSource() const { return m_rows; }
    data::Recordset& dataSource() { return m_rows; }
    // Fields bound to columns the data source does not have (they print empty).
    QStringList missingColumns() const;

    // --- output
    int pageCount();
    // Paints one page (0-based) onto a painter whose device has the given resolution.
    void paintPage(QPainter& painter, int page, double dpiX, double dpiY);
    // Renders every page onto a paged device (printer, PDF writer); false when painting failed.
    bool render(QPagedPaintDevice& device);
    // A printer set to write a PDF file gets the file savePdf writes, text layer repaired.
    bool print(QPrinter& printer);
    // Writes the whole report as a PDF file; false when the file could not be written.
    bool savePdf(const QString& path);

    // Drops the computed pages; called by every change that can move bands.
    void invalidate() { m_paged = false; }

private:
    struct Band {
        const Section* section = nullptr;
        int row = -1;   // data row of a detail band
        double top = 0; // millimetres from the top of the printable area
    };
    struct Page {
        std::vector<Band> bands;
    };

    void paginate();
    void paintBand(QPainter& painter, const Band& band, int page, double dpiX, double dpiY);
    QString fieldText(const Control& field, int row) const;
    QFont fontFor(const TextStyle& style, double dpiY) const;

    QString m_name;
    QString m_caption;
    std::deque<Section> m_sections;
    QPageLayout m_pageLayout;
    QStringList m_fontFamilies;
    data::Recordset m_rows;
    std::vector<Page> m_pages;
    bool m_paged = false;
};

} // namespace report
