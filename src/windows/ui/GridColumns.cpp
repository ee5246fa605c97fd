/*
 * Sizes a QTableView's columns from per-column minimums, header hints and sampled content, and
 * remembers the widths the user drags. The constructor installs a delegate that shows cut-off text
 * as a tool tip, stretches the last section and listens to sectionResized. fit() resizes while
 * m_fitting is set, so sectionResized can tell the program's resizes from the user's. The user's
 * widths go into m_userWidths, and later fits keep them.
 */
#include "ui/GridColumns.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>

#include <algorithm>

namespace ui {

namespace {

// Content alone never makes a column wider than this; longer texts show their tool tip.
constexpr int kWidestContent = 360;

// Qt's item views leave the focus-frame margin plus one pixel on each side of a cell's text.
int textMargin(const QWidget* view) {
    // The item view style leaves this much room on either side of a cell's text.
    return view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
}

// Shows the whole text of a cell whose text does not fit its column.
class CutTextDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        // Help events other than tool tips go to the base class.
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        const auto* table = qobject_cast<const QTableView*>(view);
        // Shows the tip only when the text is wider than the cell. Otherwise the tip is hidden, so
        // a tip left over from a cut-off cell does not stay over a cell that fits.
        if (!text.isEmpty() && table && cellTextWidth(table, text) > option.rect.width())
            QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
        else
            QToolTip::hideText();
        // true marks the tool-tip event handled in both branches.
        return true;
    }
};

} // namespace

int cellTextWidth(const QTableView* view, const QString& text) {
    // Example: 100 pixels of text with a margin of 3 needs 100 + 6 + 2 = 108 pixels.
    return view->fontMetrics().horizontalAdvance(text) + 2 * textMargin(view) + 2;
}

GridColumns::GridColumns(QTableView* view)
    : QObject(view)
    , m_view(view) {
    view->setItemDelegate(new CutTextDelegate(view));
    view->horizontalHeader()->setStretchLastSection(true);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this,
            &GridColumns::sectionResized);
}

int GridColumns::contentWidth(int column) const {
    const QAbstractItemModel* model = m_view->model();
    // At most kSampleRows rows are measured, so a very long result costs no more than 300.
    const int rows = std::min(model->rowCount(), kSampleRows);
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
        const QString text = model->index(row, column).data(Qt::DisplayRole).toString();
        if (!text.isEmpty())
            widest = std::max(widest, cellTextWidth(m_view, text));
    }
    // Capped at kWidestContent; longer texts rely on the delegate's tool tip.
    return std::min(widest, kWidestContent);
}

void GridColumns::fit(const QHash<int, int>& minimumWidths) {
    // Keeps the caller's flag, so a fit run inside setFitting(true) leaves fitting on when it
    // ends.
    const bool wasFitting = m_fitting;
    m_fitting = true;
    QHeaderView* header = m_view->horizontalHeader();
    const int columns = m_view->model()->columnCount();
    for (int column = 0; column < columns; ++column) {
        if (m_view->isColumnHidden(column))
            continue;
        // A width the user chose overrides the minimum, the header hint and the content.
        const auto user = m_userWidths.constFind(column);
        if (user != m_userWidths.constEnd()) {
            header->resizeSection(column, *user);
            continue;
        }
        // The widest of the three. Example: minimum 80, header hint 60, content 120 gives 120.
        const int width = std::max({minimumWidths.value(column, 0), header->sectionSizeHint(column),
                                    contentWidth(column)});
        header->resizeSection(column, width);
    }
    m_fitting = wasFitting;
}

int GridColumns::lastShownColumn() const {
    const QHeaderView* header = m_view->horizontalHeader();
    // Walks the visual order from the right, because columns can be moved. Returns the logical
    // index of the rightmost shown column, or -1 when every column is hidden.
    for (int visual = header->count() - 1; visual >= 0; --visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            return column;
    }
    return -1;
}

void GridColumns::sectionResized(int column, int oldWidth, int newWidth) {
    Q_UNUSED(oldWidth)
    // The last column follows the grid's width; hiding sets a width of 0.
    if (m_fitting || newWidth <= 0 || column == lastShownColumn())
        return;
    m_userWidths.insert(column, newWidth);
}

} // namespace ui
