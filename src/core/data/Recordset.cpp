#include "data/Recordset.h"

#include "base/Numbers.h"
#include "data/DbError.h"

#include <algorithm>
#include <numeric>

namespace data {

namespace {

constexpr std::int64_t kSecond = 1;
constexpr std::int64_t kMinute = 100;
constexpr std::int64_t kHour = 10000;
constexpr std::int64_t kDay = 1000000;
constexpr std::int64_t kMonth = 100000000;
constexpr std::int64_t kYear = 10000000000;

int threeWay(auto a, auto b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

QString utf8(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

std::int64_t packDateTime(int y, int mo, int d, int h, int mi, int s) {
    return y * kYear + mo * kMonth + d * kDay + h * kHour + mi * kMinute + s * kSecond;
}

std::int64_t packDateTime(const QDateTime& value) {
    const QDate date = value.date();
    const QTime time = value.time();
    return packDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                        time.second());
}

QDate unpackDate(std::int64_t packed) {
    return QDate(static_cast<int>(packed / kYear), static_cast<int>(packed / kMonth % 100),
                 static_cast<int>(packed / kDay % 100));
}

QDateTime unpackDateTime(std::int64_t packed) {
    return QDateTime(unpackDate(packed), QTime(static_cast<int>(packed / kHour % 100),
                                               static_cast<int>(packed / kMinute % 100),
                                               static_cast<int>(packed % 100)));
}

// ---------------------------------------------------------------- Column

void Recordset::Column::setNull(std::size_t row, bool null) {
    if (!null && row >= nulls.size())
        return;
    if (row >= nulls.size())
        nulls.resize(row + 1, 0);
    nulls[row] = null ? 1 : 0;
}

std::string_view Recordset::Column::text(std::size_t row) const {
    const std::uint32_t begin = row == 0 ? 0 : ends[row - 1];
    return std::string_view(arena).substr(begin, ends[row] - begin);
}

void Recordset::Column::appendText(const char* bytes, std::size_t length) {
    arena.append(bytes, length);
    ends.push_back(static_cast<std::uint32_t>(arena.size()));
}

// ---------------------------------------------------------------- Filter

Filter Filter::equals(const QString& column, const QVariant& value) {
    return compare(column, FilterCondition::Op::Equal, value);
}

Filter Filter::compare(const QString& column, FilterCondition::Op op, const QVariant& value) {
    Filter filter;
    filter.m_groups.append(QList<FilterCondition>{FilterCondition{column, op, value}});
    return filter;
}

Filter Filter::operator||(const Filter& other) const {
    Filter result = *this;
    result.m_groups += other.m_groups;
    return result;
}

Filter Filter::operator&&(const Filter& other) const {
    if (isEmpty())
        return other;
    if (other.isEmpty())
        return *this;
    Filter result;
    for (const auto& left : m_groups) {
        for (const auto& right : other.m_groups)
            result.m_groups.append(left + right);
    }
    return result;
}

// ---------------------------------------------------------------- shape and cells

QString Recordset::columnName(int column) const {
    return columnAt(column).name;
}

ColumnKind Recordset::columnKind(int column) const {
    return columnAt(column).kind;
}

int Recordset::columnIndex(const QString& name) const {
    return m_index.value(name.trimmed().toLower(), -1);
}

const Recordset::Column& Recordset::columnAt(int column) const {
    if (column < 0 || column >= columnCount())
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the "
                                     "requested name or ordinal."));
    return m_columns[static_cast<std::size_t>(column)];
}

int Recordset::requireColumn(const QString& name) const {
    const int column = columnIndex(name);
    if (column < 0)
        throw DbError(QStringLiteral("Item cannot be found in the collection corresponding to the "
                                     "requested name or ordinal: %1")
                          .arg(name));
    return column;
}

int Recordset::rowAt(int viewRow) const {
    if (viewRow < 0 || viewRow >= recordCount())
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                     "deleted. Requested operation requires a current record."));
    return m_view[static_cast<std::size_t>(viewRow)];
}

bool Recordset::isNull(int viewRow, int column) const {
    return columnAt(column).isNull(static_cast<std::size_t>(rowAt(viewRow)));
}

QVariant Recordset::value(int viewRow, int column) const {
    return storedValue(rowAt(viewRow), column);
}

QVariant Recordset::storedValue(int row, int column) const {
    const Column& c = columnAt(column);
    const auto r = static_cast<std::size_t>(row);
    if (c.isNull(r))
        return {};
    switch (c.kind) {
    case ColumnKind::Integer:
        return QVariant::fromValue<qlonglong>(c.integers[r]);
    case ColumnKind::Double:
        return c.doubles[r];
    case ColumnKind::DateTime:
        return unpackDateTime(c.integers[r]);
    case ColumnKind::Date:
        return unpackDate(c.integers[r]);
    case ColumnKind::Decimal:
    case ColumnKind::Text:
        return utf8(c.text(r));
    }
    return {};
}

std::int64_t Recordset::integerAt(int viewRow, int column) const {
    return columnAt(column).integers[static_cast<std::size_t>(rowAt(viewRow))];
}

double Recordset::doubleAt(int viewRow, int column) const {
    const Column& c = columnAt(column);
    const auto r = static_cast<std::size_t>(rowAt(viewRow));
    switch (c.kind) {
    case ColumnKind::Double:
        return c.doubles[r];
    case ColumnKind::Integer:
        return static_cast<double>(c.integers[r]);
    case ColumnKind::Decimal:
        return core::decimalValue(bytesAt(viewRow, column));
    default:
        return 0.0;
    }
}

std::string_view Recordset::bytesAt(int viewRow, int column) const {
    const Column& c = columnAt(column);
    const auto r = static_cast<std::size_t>(rowAt(viewRow));
    if (c.ends.empty())
        return {};
    return c.text(r);
}

QString Recordset::displayText(int viewRow, int column) const {
    const Column& c = columnAt(column);
    const auto r = static_cast<std::size_t>(rowAt(viewRow));
    if (c.isNull(r))
        return {};
    switch (c.kind) {
    case ColumnKind::Integer:
        return QString::number(c.integers[r]);
    case ColumnKind::Double:
        return QString::number(c.doubles[r], 'g', 15);
    case ColumnKind::DateTime:
        return unpackDateTime(c.integers[r]).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case ColumnKind::Date:
        return unpackDate(c.integers[r]).toString(QStringLiteral("yyyy-MM-dd"));
    case ColumnKind::Decimal:
    case ColumnKind::Text:
        return utf8(c.text(r));
    }
    return {};
}

std::size_t Recordset::memoryBytes() const {
    std::size_t bytes = m_view.capacity() * sizeof(int);
    for (const Column& c : m_columns) {
        bytes += c.integers.capacity() * sizeof(std::int64_t) +
                 c.doubles.capacity() * sizeof(double) + c.arena.capacity() +
                 c.ends.capacity() * sizeof(std::uint32_t) + c.nulls.capacity();
    }
    return bytes;
}

void Recordset::finishFill(int rowCount) {
    m_rowCount = rowCount;
    m_index.clear();
    for (int i = 0; i < columnCount(); ++i) {
        Column& c = m_columns[static_cast<std::size_t>(i)];
        c.lowerName = c.name.toLower();
        // The first column of a name wins, as a join's duplicate names resolve to the first.
        if (!m_index.contains(c.lowerName))
            m_index.insert(c.lowerName, i);
    }
    rebuildView();
}

// ---------------------------------------------------------------- cursor

void Recordset::moveFirst() {
    m_position = m_view.empty() ? -1 : 0;
}

void Recordset::moveLast() {
    m_position = recordCount() - 1;
}

void Recordset::moveNext() {
    if (eof() && !m_view.empty())
        throw DbError(QStringLiteral("Either BOF or EOF is True."));
    m_position = std::min(m_position + 1, recordCount());
}

void Recordset::movePrevious() {
    if (bof() && !m_view.empty())
        throw DbError(QStringLiteral("Either BOF or EOF is True."));
    m_position = std::max(m_position - 1, -1);
}

void Recordset::moveTo(int viewRow) {
    rowAt(viewRow);
    m_position = viewRow;
}

void Recordset::requireCurrent() const {
    if (bof() || eof())
        rowAt(-1); // throws the platform's BOF/EOF error
}

QVariant Recordset::field(const QString& name) const {
    const int column = requireColumn(name);
    requireCurrent();
    return storedValue(rowAt(m_position), column);
}

// ---------------------------------------------------------------- filter and sort

int Recordset::compareWithValue(int row, int column, const QVariant& value) const {
    const Column& c = columnAt(column);
    const auto r = static_cast<std::size_t>(row);
    switch (c.kind) {
    case ColumnKind::Integer: {
        bool ok = false;
        const double wanted = value.toDouble(&ok);
        if (!ok)
            return QString::number(c.integers[r]).compare(value.toString(), Qt::CaseInsensitive);
        return threeWay(static_cast<double>(c.integers[r]), wanted);
    }
    case ColumnKind::Double:
    case ColumnKind::Decimal: {
        bool ok = false;
        const double wanted = value.toDouble(&ok);
        const double have =
            c.kind == ColumnKind::Double ? c.doubles[r] : core::decimalValue(c.text(r));
        if (!ok)
            return QString::number(have).compare(value.toString(), Qt::CaseInsensitive);
        return threeWay(have, wanted);
    }
    case ColumnKind::DateTime:
    case ColumnKind::Date: {
        QDateTime wanted = value.toDateTime();
        if (!wanted.isValid())
            wanted = QDateTime(value.toDate(), QTime(0, 0));
        return threeWay(c.integers[r], packDateTime(wanted));
    }
    case ColumnKind::Text:
        break;
    }
    return utf8(c.text(r)).compare(value.toString(), Qt::CaseInsensitive);
}

bool Recordset::conditionHolds(int row, const FilterCondition& condition) const {
    const int column = requireColumn(condition.column);
    const bool cellNull =
        m_columns[static_cast<std::size_t>(column)].isNull(static_cast<std::size_t>(row));
    if (cellNull || condition.value.isNull()) {
        const bool bothNull = cellNull && condition.value.isNull();
        using Op = FilterCondition::Op;
        return condition.op == Op::Equal ? bothNull : (condition.op == Op::NotEqual && !bothNull);
    }
    const int order = compareWithValue(row, column, condition.value);
    switch (condition.op) {
    case FilterCondition::Op::Equal:
        return order == 0;
    case FilterCondition::Op::NotEqual:
        return order != 0;
    case FilterCondition::Op::Less:
        return order < 0;
    case FilterCondition::Op::LessEqual:
        return order <= 0;
    case FilterCondition::Op::Greater:
        return order > 0;
    case FilterCondition::Op::GreaterEqual:
        return order >= 0;
    }
    return false;
}

bool Recordset::matches(int row) const {
    if (m_filter.isEmpty())
        return true;
    for (const auto& group : m_filter.groups()) {
        bool all = true;
        for (const auto& condition : group) {
            if (!conditionHolds(row, condition)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

int Recordset::compareCells(int rowA, int rowB, int column) const {
    const Column& c = m_columns[static_cast<std::size_t>(column)];
    const auto a = static_cast<std::size_t>(rowA);
    const auto b = static_cast<std::size_t>(rowB);
    const bool nullA = c.isNull(a);
    const bool nullB = c.isNull(b);
    if (nullA || nullB)
        return threeWay(nullB, nullA); // NULL sorts first
    switch (c.kind) {
    case ColumnKind::Integer:
    case ColumnKind::DateTime:
    case ColumnKind::Date:
        return threeWay(c.integers[a], c.integers[b]);
    case ColumnKind::Double:
        return threeWay(c.doubles[a], c.doubles[b]);
    case ColumnKind::Decimal:
        return threeWay(core::decimalValue(c.text(a)), core::decimalValue(c.text(b)));
    case ColumnKind::Text:
        break;
    }
    const std::string_view left = c.text(a);
    const std::string_view right = c.text(b);
    // ASCII letters compare without case, like the server's collation; other bytes in code order.
    const std::size_t n = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto fold = [](unsigned char ch) { return (ch >= 'A' && ch <= 'Z') ? ch + 32 : ch; };
        const int diff =
            fold(static_cast<unsigned char>(left[i])) - fold(static_cast<unsigned char>(right[i]));
        if (diff != 0)
            return diff < 0 ? -1 : 1;
    }
    return threeWay(left.size(), right.size());
}

void Recordset::rebuildView() {
    m_view.clear();
    m_view.reserve(static_cast<std::size_t>(m_rowCount));
    for (int row = 0; row < m_rowCount; ++row) {
        if (matches(row))
            m_view.push_back(row);
    }
    if (!m_sort.isEmpty()) {
        struct Key {
            int column;
            bool descending;
            std::vector<double> decimals; // exact text parsed once, not at every comparison
        };
        std::vector<Key> keys;
        for (const SortKey& key : m_sort) {
            const int column = requireColumn(key.column);
            Key& added = keys.emplace_back(Key{column, key.descending, {}});
            const Column& c = m_columns[static_cast<std::size_t>(column)];
            if (c.kind != ColumnKind::Decimal)
                continue;
            added.decimals.resize(static_cast<std::size_t>(m_rowCount));
            for (std::size_t row = 0; row < added.decimals.size(); ++row)
                added.decimals[row] = c.isNull(row) ? 0.0 : core::decimalValue(c.text(row));
        }
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            for (const Key& key : keys) {
                const Column& c = m_columns[static_cast<std::size_t>(key.column)];
                const auto ra = static_cast<std::size_t>(a);
                const auto rb = static_cast<std::size_t>(b);
                const int order = key.decimals.empty() || c.isNull(ra) || c.isNull(rb)
                                      ? compareCells(a, b, key.column)
                                      : threeWay(key.decimals[ra], key.decimals[rb]);
                if (order != 0)
                    return key.descending ? order > 0 : order < 0;
            }
            return false;
        });
    }
    m_position = m_view.empty() ? -1 : 0;
}

void Recordset::setFilter(const Filter& filter) {
    m_filter = filter;
    rebuildView();
}

void Recordset::setSort(const QList<SortKey>& keys) {
    for (const SortKey& key : keys)
        requireColumn(key.column);
    m_sort = keys;
    rebuildView();
}

} // namespace data
