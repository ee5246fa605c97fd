#pragma once

#include "data/Statement.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace data {

enum class ColumnKind : std::uint8_t { Integer, Double, Decimal, Text, DateTime, Date };

// One condition of a client-side filter. Values are compared as data, never parsed as syntax.
struct FilterCondition {
    enum class Op : std::uint8_t { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };
    QString column;
    Op op = Op::Equal;
    QVariant value;
};

// An OR of AND-groups, the shape of filter the windows need ("a=x or b=x", "id=283").
class Filter {
public:
    Filter() = default;
    static Filter equals(const QString& column, const QVariant& value);
    static Filter compare(const QString& column, FilterCondition::Op op, const QVariant& value);

    Filter operator||(const Filter& other) const;
    Filter operator&&(const Filter& other) const;

    bool isEmpty() const { return m_groups.isEmpty(); }
    const QList<QList<FilterCondition>>& groups() const { return m_groups; }

private:
    QList<QList<FilterCondition>> m_groups;
};

struct SortKey {
    QString column;
    bool descending = false;
};

// A client-side copy of a query's rows: every row is fetched at open, so the record count is
// known at once; filtering and sorting work on the copy. Cells are kept compact per column and
// converted when read. A cursor walks the current view (filtered and sorted rows) with ADO-like
// BOF/EOF semantics. Read-only: a change is a statement of its own, run by a rules module.
class Recordset {
public:
    Recordset() = default;

    // --- shape
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    QString columnName(int column) const;
    ColumnKind columnKind(int column) const;
    int columnIndex(const QString& name) const; // -1 when absent; letter case ignored
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }

    // --- rows of the current view
    int recordCount() const { return static_cast<int>(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    QVariant value(int viewRow, int column) const;
    bool isNull(int viewRow, int column) const;
    // Display text of a cell without building a QVariant (grids paint thousands of these).
    QString displayText(int viewRow, int column) const;
    // Raw storage access for fast consumers (export, grid).
    std::int64_t integerAt(int viewRow, int column) const;
    double doubleAt(int viewRow, int column) const;
    std::string_view bytesAt(int viewRow, int column) const; // Text and Decimal columns, UTF-8

    // --- cursor
    bool bof() const { return m_position < 0 || m_view.empty(); }
    bool eof() const { return m_position >= recordCount() || m_view.empty(); }
    int position() const { return m_position; }
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void moveTo(int viewRow);
    // Field of the current row by name (any letter case). Throws DbError at BOF/EOF or for an
    // unknown name, as the platform's recordset raised a run-time error there.
    QVariant field(const QString& name) const;
    QString text(const QString& name) const { return field(name).toString(); }

    // --- client-side filter and sort
    void setFilter(const Filter& filter);
    void clearFilter() { setFilter(Filter()); }
    const Filter& filter() const { return m_filter; }
    void setSort(const QList<SortKey>& keys);
    const QList<SortKey>& sort() const { return m_sort; }

    // Approximate bytes held by the cells (benchmarks report it).
    std::size_t memoryBytes() const;

    // --- filled by Connection while fetching
    struct Column {
        QString name;
        QString lowerName;
        ColumnKind kind = ColumnKind::Text;
        std::vector<std::int64_t> integers; // Integer; DateTime/Date packed as yyyymmddhhmmss
        std::vector<double> doubles;
        std::string arena; // Text, Decimal: cell r is arena[end(r-1), end(r))
        std::vector<std::uint32_t> ends;
        std::vector<std::uint8_t> nulls; // stays empty while no cell of the column is null

        bool isNull(std::size_t row) const { return row < nulls.size() && nulls[row] != 0; }
        void setNull(std::size_t row, bool null);
        std::string_view text(std::size_t row) const;
        void appendText(const char* bytes, std::size_t length);
    };
    std::vector<Column>& columnsForFill() { return m_columns; }
    void finishFill(int rowCount);

private:
    int rowAt(int viewRow) const;
    const Column& columnAt(int column) const;
    int requireColumn(const QString& name) const;
    void requireCurrent() const;
    QVariant storedValue(int row, int column) const;
    bool matches(int row) const;
    bool conditionHolds(int row, const FilterCondition& condition) const;
    int compareCells(int rowA, int rowB, int column) const;
    int compareWithValue(int row, int column, const QVariant& value) const;
    void rebuildView();

    std::vector<Column> m_columns;
    QHash<QString, int> m_index; // lower-case name -> column
    int m_rowCount = 0;
    std::vector<int> m_view;
    int m_position = -1;
    Filter m_filter;
    QList<SortKey> m_sort;
};

// Packs and unpacks the compact date-time form yyyymmddhhmmss.
std::int64_t packDateTime(int y, int mo, int d, int h, int mi, int s);
QDateTime unpackDateTime(std::int64_t packed);
QDate unpackDate(std::int64_t packed);
std::int64_t packDateTime(const QDateTime& value);

} // namespace data
