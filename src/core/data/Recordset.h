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
#include <cstring>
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
    int recordCount() const { return m_identity ? m_rowCount : static_cast<int>(m_view.size()); }
    bool isEmpty() const { return recordCount() == 0; }
    QVariant value(int viewRow, int column) const;
    bool isNull(int viewRow, int column) const;
    // Display text of a cell without building a QVariant (grids paint thousands of these).
    QString displayText(int viewRow, int column) const;
    // Raw storage access for fast consumers (export, grid).
    std::int64_t integerAt(int viewRow, int column) const;
    double doubleAt(int viewRow, int column) const;
    std::string_view bytesAt(int viewRow, int column) const; // Text and Decimal columns, UTF-8

    // --- cursor
    bool bof() const { return m_position < 0 || isEmpty(); }
    bool eof() const { return m_position >= recordCount() || isEmpty(); }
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

    // Bytes held by the cells, the columns and the view (benchmarks report it).
    std::size_t memoryBytes() const;

    // --- filled by Connection while fetching
    // A column is filled through its plain vectors (integers or doubles pushed back, texts through
    // appendText, nulls through setNull). finishFill then packs it: integers and dates become
    // offsets from the column's smallest value in 0, 1, 2 or 4 bytes, a text or decimal column
    // with few distinct values becomes codes into a dictionary of them (arena and ends then hold
    // the dictionary's entries), null marks become bits, and spare capacity is given back.
    struct Column {
        QString name;
        QString lowerName;
        ColumnKind kind = ColumnKind::Text;
        std::vector<std::int64_t> integers; // Integer; DateTime/Date packed as yyyymmddhhmmss
        std::vector<double> doubles;
        std::string arena; // Text, Decimal: entry e is arena[end(e-1), end(e))
        std::vector<std::uint32_t> ends;
        std::vector<std::uint8_t> nulls; // while filling; stays empty while no cell is null

        bool isNull(std::size_t row) const {
            if (!m_nullBits.empty())
                return ((m_nullBits[row >> 6] >> (row & 63)) & 1) != 0;
            return row < nulls.size() && nulls[row] != 0;
        }
        void setNull(std::size_t row, bool null);
        void appendText(const char* bytes, std::size_t length);

        // The stored integer of a row (0 stands in a null cell's place until packed).
        std::int64_t integer(std::size_t row) const {
            if (m_width == kUnpacked)
                return integers[row];
            return static_cast<std::int64_t>(static_cast<std::uint64_t>(m_base) +
                                             packedAt(row) * m_scale);
        }
        // Text and decimal cells: the entry that holds a row's bytes (the row itself unless the
        // column is a dictionary).
        std::size_t entryOf(std::size_t row) const {
            return m_dictionary ? static_cast<std::size_t>(packedAt(row)) : row;
        }
        std::size_t entryCount() const { return ends.size(); }
        std::string_view entry(std::size_t e) const {
            const std::uint32_t begin = e == 0 ? 0 : ends[e - 1];
            return std::string_view(arena).substr(begin, ends[e] - begin);
        }
        std::string_view text(std::size_t row) const { return entry(entryOf(row)); }

        void pack();
        std::size_t memoryBytes() const;
        bool isDictionary() const { return m_dictionary; }
        // Bytes a packed row takes: 0 when every row holds the same value, 8 when not packed.
        int packedWidth() const { return m_width; }

    private:
        static constexpr std::uint8_t kUnpacked = 8;

        std::uint64_t packedAt(std::size_t row) const {
            switch (m_width) {
            case 0:
                return 0;
            case 1:
                return m_packed[row];
            case 2: {
                std::uint16_t v = 0;
                std::memcpy(&v, m_packed.data() + row * 2, 2);
                return v;
            }
            default: {
                std::uint32_t v = 0;
                std::memcpy(&v, m_packed.data() + row * 4, 4);
                return v;
            }
            }
        }
        void packIntegers();
        void packTexts();
        bool packAsDictionary();
        void packNulls(std::size_t rowCount);

        std::vector<std::uint8_t> m_packed; // offsets or dictionary codes, m_width bytes each
        std::vector<std::uint64_t> m_nullBits;
        std::int64_t m_base = 0;
        std::uint64_t m_scale = 1;
        std::uint8_t m_width = kUnpacked;
        bool m_dictionary = false;
    };
    std::vector<Column>& columnsForFill() { return m_columns; }
    // Ends the fill: packs every column and shows all rows.
    void finishFill(int rowCount);

private:
    struct Test;
    struct SortPlan;

    int rowAt(int viewRow) const {
        if (viewRow < 0 || viewRow >= recordCount())
            throwNoCurrentRecord();
        return m_identity ? viewRow : m_view[static_cast<std::size_t>(viewRow)];
    }
    [[noreturn]] static void throwNoCurrentRecord();
    const Column& columnAt(int column) const;
    int requireColumn(const QString& name) const;
    void requireCurrent() const;
    QVariant storedValue(int row, int column) const;
    std::vector<std::vector<Test>> compileFilter() const;
    bool matches(std::size_t row, const std::vector<std::vector<Test>>& groups) const;
    bool conditionHolds(std::size_t row, const Test& test) const;
    int compareCells(std::size_t rowA, std::size_t rowB, int column) const;
    int compareWithValue(std::size_t row, int column, const QVariant& value) const;
    std::vector<SortPlan> planSort() const;
    void rebuildView();

    std::vector<Column> m_columns;
    QHash<QString, int> m_index; // lower-case name -> column
    int m_rowCount = 0;
    bool m_identity = true; // no filter and no sort: view row r is row r, and m_view stays empty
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
