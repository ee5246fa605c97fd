#pragma once

#include <QHash>
#include <QObject>

class QTableView;

namespace ui {

// Keeps a result grid readable: every shown column is at least its minimum width and wide enough
// for its header and for its content as found in the first rows, the last column fills the grid,
// a cell whose text is cut shows the whole text as a tool tip, and a column the user resized keeps
// the user's width for as long as the grid lives.
class GridColumns final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridColumns)

public:
    // Rows measured for the content width: enough to see the usual lengths, cheap for any count.
    static constexpr int kSampleRows = 300;

    explicit GridColumns(QTableView* view);

    // Sizes every shown column; `minimumWidths` in pixels by column (columns without one have
    // none). Resizes made while `fitting` is set are the program's, not the user's.
    void fit(const QHash<int, int>& minimumWidths);
    // Marks the program's own changes to the grid (hiding columns, binding rows) so that they
    // are not taken for the user's widths.
    void setFitting(bool fitting) { m_fitting = fitting; }

    // The width the content of `column` asks for, from the sampled rows.
    int contentWidth(int column) const;
    bool userSized(int column) const { return m_userWidths.contains(column); }

private:
    void sectionResized(int column, int oldWidth, int newWidth);
    int lastShownColumn() const;

    QTableView* m_view;
    QHash<int, int> m_userWidths;
    bool m_fitting = false;
};

// Width a cell needs to show `text` uncut in `view`.
int cellTextWidth(const QTableView* view, const QString& text);

} // namespace ui
