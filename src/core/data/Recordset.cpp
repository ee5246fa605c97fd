/*
 * Holds a query's result column by column and answers cell reads, filters and sorts on it. After
 * the rows are filled, finishFill indexes the column names in lower case and packs each column:
 * integers, date-times and dates become small offsets from a base with a common step, texts with
 * many repeats become a dictionary of distinct entries with narrow codes, and null flags become a
 * bit set. A view of stored row numbers, rebuilt whenever the filter or sort changes, maps view
 * rows to stored rows; with neither set the view is dropped. Filters are OR-ed groups of AND-ed
 * conditions, compiled once per rebuild so that a dictionary column compares each distinct value
 * only once.
 */
#include "data/Recordset.h"

#include "base/Numbers.h"
#include "data/DbError.h"

#include <algorithm>
#include <numeric>

namespace data {

namespace {

// A date-time is packed as one decimal number YYYYMMDDhhmmss, each field in its own two digits
// (four for the year), so comparing packed numbers orders them as times; hour 14, minute 7, second
// 9 adds 140709.
constexpr std::int64_t kSecond = 1;
constexpr std::int64_t kMinute = 100;
constexpr std::int64_t kHour = 10000;
constexpr std::int64_t kDay = 1000000;
constexpr std::int64_t kMonth = 100000000;
constexpr std::int64_t kYear = 10000000000;

// -1, 0 or 1 using only operator<, so it works for integers, doubles and sizes alike.
int threeWay(auto a, auto b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Decodes exactly the view's bytes; no terminating zero is needed.
QString utf8(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

// Fields are not range-checked: a month of 13 would spill into the year's digits.
std::int64_t packDateTime(int y, int mo, int d, int h, int mi, int s) {
    return y * kYear + mo * kMonth + d * kDay + h * kHour + mi * kMinute + s * kSecond;
}

std::int64_t packDateTime(const QDateTime& value) {
    const QDate date = value.date();
    const QTime time = value.time();
    return packDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                        time.second());
}

// Integer division drops the time digits; % 100 keeps only the field's own two digits.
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

namespace {

// Below this many rows a dictionary saves too little to be worth building.
constexpr std::size_t kMinDictionaryRows = 64;
// A column with more distinct values stays plain: hashing a mostly unique column costs
// more time than its dictionary would save memory.
constexpr std::size_t kMaxDictionaryEntries = 4096;

// Mixes the length, then each whole 8-byte word, then the 0 to 7 trailing bytes zero-padded into
// one word, so "ab" and "ab\0" hash apart through the length.
std::uint64_t hashBytes(std::string_view bytes) {
    std::uint64_t hash = 0x9E3779B97F4A7C15ULL ^ bytes.size();
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 32;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
    hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ULL;
    return hash ^ (hash >> 29);
}

// Bytes needed per stored number: 0 when every value is the base, then 1, 2, 4 or 8; for example
// 255 needs 1 and 256 needs 2.
std::uint8_t widthFor(std::uint64_t largest) {
    if (largest == 0)
        return 0;
    if (largest <= 0xFF)
        return 1;
    if (largest <= 0xFFFF)
        return 2;
    return largest <= 0xFFFFFFFF ? 4 : 8;
}

// Writes every row's value into `packed` as numbers of sizeof(T) bytes.
template <typename T, typename ValueOf>
void storeAs(std::vector<std::uint8_t>& packed, std::size_t rowCount, const ValueOf& valueOf) {
    // Each value is cast to T, so the caller must pass values that fit the chosen width.
    packed.resize(rowCount * sizeof(T));
    for (std::size_t row = 0; row < rowCount; ++row) {
        const auto value = static_cast<T>(valueOf(row));
        std::memcpy(packed.data() + row * sizeof(T), &value, sizeof(T));
    }
}

template <typename ValueOf>
void storeAll(std::vector<std::uint8_t>& packed, std::uint8_t width, std::size_t rowCount,
              const ValueOf& valueOf) {
    // Widths 1, 2 and 4 pick the unsigned type of that size.
    switch (width) {
    case 1:
        storeAs<std::uint8_t>(packed, rowCount, valueOf);
        return;
    case 2:
        storeAs<std::uint16_t>(packed, rowCount, valueOf);
        return;
    case 4:
        storeAs<std::uint32_t>(packed, rowCount, valueOf);
        return;
    default:
        packed.clear(); // width 0: nothing to store
        return;
    }
}

// Swapping with an empty vector frees the capacity, which clear() would keep.
template <typename T> void release(std::vector<T>& values) {
    std::vector<T>().swap(values);
}

} // namespace

// A false for a row past the vector needs no storage, so a column without nulls keeps the vector
// empty, and packIntegers and packNulls read an empty vector as no nulls at all; the vector grows
// only up to the last null row.
void Recordset::Column::setNull(std::size_t row, bool null) {
    if (!null && row >= nulls.size())
        return;
    if (row >= nulls.size())
        nulls.resize(row + 1, 0);
    nulls[row] = null ? 1 : 0;
}

// ends holds the arena offset just past each row's bytes, so row r spans from ends[r-1] (0 for row
// 0) to ends[r].
void Recordset::Column::appendText(const char* bytes, std::size_t length) {
    arena.append(bytes, length);
    ends.push_back(static_cast<std::uint32_t>(arena.size()));
}

// Called once per column from finishFill; the row count is taken before packing, as packing may
// release the plain vectors. Doubles are only trimmed, never packed.
void Recordset::Column::pack() {
    std::size_t rowCount = 0;
    switch (kind) {
    case ColumnKind::Integer:
    case ColumnKind::DateTime:
    case ColumnKind::Date:
        rowCount = integers.size();
        packIntegers();
        break;
    case ColumnKind::Double:
        rowCount = doubles.size();
        doubles.shrink_to_fit();
        break;
    case ColumnKind::Decimal:
    case ColumnKind::Text:
        rowCount = ends.size();
        packTexts();
        break;
    }
    packNulls(rowCount);
}

// Offsets from the smallest value, divided by the values' common step (a date column steps by
// whole days), in the fewest bytes that hold the largest. Null cells take offset 0.
void Recordset::Column::packIntegers() {
    // Values are flipped at the sign bit so that unsigned order matches signed order: -1 becomes
    // just below 0 instead of the largest number.
    if (m_width != kUnpacked)
        return; // packed already
    const std::size_t rowCount = integers.size();
    bool any = false;
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    auto biased = [](std::int64_t v) { return static_cast<std::uint64_t>(v) ^ (1ULL << 63); };
    // Without nulls the minimum and maximum come from one pass over all values; with nulls the
    // loop below skips null cells, whose stored value is meaningless.
    if (nulls.empty() && rowCount > 0) {
        const auto [least, most] = std::minmax_element(integers.begin(), integers.end());
        low = biased(*least);
        high = biased(*most);
        any = true;
    }
    for (std::size_t row = 0; row < rowCount && !nulls.empty(); ++row) {
        if (isNull(row))
            continue;
        const std::uint64_t v = biased(integers[row]);
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
    // A column of only nulls (or no rows) takes 0 as base, giving range 0 and width 0.
    if (!any)
        low = high = biased(0);
    const std::uint64_t range = high - low;
    std::uint64_t step = 1;
    // The common step is looked for only when the range needs more than one byte. Example: 1000,
    // 3000, 5000 give range 4000 (two bytes), offsets 0, 2000, 4000, step 2000, and 4000 / 2000 =
    // 2 fits one byte, stored as 0, 1, 2.
    if (widthFor(range) > 1) {
        std::uint64_t common = 0;
        // The gcd is recomputed only for an offset it does not already divide, and the scan stops
        // once it reaches 1, since no larger step can hold then.
        for (std::size_t row = 0; row < rowCount && common != 1; ++row) {
            const std::uint64_t offset = isNull(row) ? 0 : biased(integers[row]) - low;
            if (offset != 0 && (common == 0 || offset % common != 0))
                common = std::gcd(common, offset);
        }
        step = std::max<std::uint64_t>(common, 1);
    }
    const std::uint8_t width = widthFor(range / step);
    // When the width chosen equals kUnpacked the plain values are kept, just trimmed.
    if (width == kUnpacked) {
        integers.shrink_to_fit();
        return;
    }
    // The base is the smallest value turned back to signed; a cell reads as base + code * scale.
    m_base = static_cast<std::int64_t>(low ^ (1ULL << 63));
    m_scale = step;
    m_width = width;
    const bool anyNull = !nulls.empty();
    storeAll(m_packed, m_width, rowCount, [&](std::size_t row) -> std::uint64_t {
        if (anyNull && isNull(row))
            return 0;
        const std::uint64_t offset = biased(integers[row]) - low;
        return step == 1 ? offset : offset / step;
    });
    // From here the plain integers are gone and only m_packed, m_base and m_scale describe the
    // column.
    release(integers);
}

// A second call leaves a dictionary column alone; a plain column is only trimmed.
void Recordset::Column::packTexts() {
    if (m_dictionary)
        return; // packed already
    if (ends.size() >= kMinDictionaryRows && packAsDictionary())
        return;
    arena.shrink_to_fit();
    ends.shrink_to_fit();
}

// Replaces the cells by codes into their distinct values when that holds them in fewer bytes.
// Gives up once there are too many distinct values to win, so a unique column costs little.
bool Recordset::Column::packAsDictionary() {
    // codes are 16 bits wide, which holds every entry index up to kMaxDictionaryEntries.
    const std::size_t rowCount = ends.size();
    std::vector<std::uint32_t> firstRow; // entry -> the row that brought it
    std::vector<std::uint16_t> codes(rowCount);
    std::vector<std::uint32_t> table(1024, 0); // open addressing: entry + 1, 0 when free
    // The plain form's cost: the text bytes plus four bytes of end offset per row.
    const std::size_t plainBytes = arena.size() + rowCount * sizeof(std::uint32_t);
    std::size_t entryBytes = 0; // the distinct values' bytes and ends
    auto insert = [&](std::uint32_t entryIndex, std::uint64_t hash) {
        std::size_t slot = hash & (table.size() - 1);
        while (table[slot] != 0)
            slot = (slot + 1) & (table.size() - 1);
        table[slot] = entryIndex + 1;
    };
    for (std::size_t row = 0; row < rowCount; ++row) {
        const std::string_view cell = entry(row);
        // A cell equal to the row above reuses its code without hashing.
        if (row > 0 && cell == entry(row - 1)) {
            codes[row] = codes[row - 1]; // runs of one value are common and cheap
            continue;
        }
        const std::uint64_t hash = hashBytes(cell);
        std::size_t slot = hash & (table.size() - 1);
        // Linear probing: walk from the hashed slot until a free slot or a slot whose entry's text
        // equals the cell.
        for (; table[slot] != 0; slot = (slot + 1) & (table.size() - 1)) {
            if (entry(firstRow[table[slot] - 1]) == cell)
                break;
        }
        if (table[slot] != 0) {
            codes[row] = static_cast<std::uint16_t>(table[slot] - 1);
            continue;
        }
        // Stop once the distinct values alone outweigh the plain cells.
        entryBytes += cell.size() + sizeof(std::uint32_t);
        // Each code costs at least one byte per row, so once entries plus one byte per row reach
        // the plain cost the dictionary cannot win and the column stays plain.
        if (firstRow.size() == kMaxDictionaryEntries || entryBytes + rowCount >= plainBytes)
            return false;
        table[slot] = static_cast<std::uint32_t>(firstRow.size() + 1);
        codes[row] = static_cast<std::uint16_t>(firstRow.size());
        firstRow.push_back(static_cast<std::uint32_t>(row));
        // The table doubles once more than half full and every entry is placed again; its size
        // stays a power of two, which the slot mask needs.
        if (firstRow.size() * 2 > table.size()) {
            std::vector<std::uint32_t>(table.size() * 2, 0).swap(table);
            for (std::uint32_t e = 0; e < firstRow.size(); ++e)
                insert(e, hashBytes(entry(firstRow[e])));
        }
    }
    // Example: 100 rows of two values of 4 and 6 bytes, 500 text bytes: plain costs 500 + 400 =
    // 900, entries cost 8 + 10 = 18, width 1, and 18 + 100 is below 900, so the dictionary is
    // kept. A single distinct value gives width 0 and no codes at all.
    const std::uint8_t width = widthFor(firstRow.size() - 1);
    if (entryBytes + rowCount * width >= plainBytes)
        return false;

    std::string entryArena;
    // entryBytes also counted four bytes of end per entry, which the text arena itself does not
    // need.
    entryArena.reserve(entryBytes - firstRow.size() * sizeof(std::uint32_t));
    std::vector<std::uint32_t> entryEnds;
    entryEnds.reserve(firstRow.size());
    for (const std::uint32_t row : firstRow) {
        entryArena.append(entry(row));
        entryEnds.push_back(static_cast<std::uint32_t>(entryArena.size()));
    }
    m_width = width;
    storeAll(m_packed, m_width, rowCount,
             [&](std::size_t row) -> std::uint64_t { return codes[row]; });
    // After the swaps arena and ends hold the distinct entries in first-seen order, no longer one
    // text per row.
    arena.swap(entryArena);
    ends.swap(entryEnds);
    m_dictionary = true;
    return true;
}

// One bit per row in 64-bit words: row 70 sets bit 6 of word 1. The size covers rowCount even
// where the byte flags stopped at the last null.
void Recordset::Column::packNulls(std::size_t rowCount) {
    if (nulls.empty())
        return;
    m_nullBits.assign((std::max(rowCount, nulls.size()) + 63) / 64, 0);
    for (std::size_t row = 0; row < nulls.size(); ++row) {
        if (nulls[row] != 0)
            m_nullBits[row >> 6] |= 1ULL << (row & 63);
    }
    release(nulls);
}

// Counts capacities, not sizes, so it reports what the vectors really reserve.
std::size_t Recordset::Column::memoryBytes() const {
    return integers.capacity() * sizeof(std::int64_t) + doubles.capacity() * sizeof(double) +
           arena.capacity() + ends.capacity() * sizeof(std::uint32_t) + nulls.capacity() +
           m_packed.capacity() + m_nullBits.capacity() * sizeof(std::uint64_t);
}

// ---------------------------------------------------------------- Filter

Filter Filter::equals(const QString& column, const QVariant& value) {
    // A filter of one group holding one condition.
    return compare(column, FilterCondition::Op::Equal, value);
}

Filter Filter::compare(const QString& column, FilterCondition::Op op, const QVariant& value) {
    Filter filter;
    filter.m_groups.append(QList<FilterCondition>{FilterCondition{column, op, value}});
    return filter;
}

// Groups are alternatives, so OR just joins both lists of groups.
Filter Filter::operator||(const Filter& other) const {
    Filter result = *this;
    result.m_groups += other.m_groups;
    return result;
}

// An empty filter is neutral here. Otherwise AND distributes over the groups: (A or B) and (C or D
// or E) gives the 6 groups A+C, A+D, A+E, B+C, B+D, B+E.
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
    // Names match after trimming and lower-casing; -1 when no column has the name.
    return m_index.value(name.trimmed().toLower(), -1);
}

// Both lookups throw the platform's own wording for a missing item.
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

void Recordset::throwNoCurrentRecord() {
    throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been "
                                 "deleted. Requested operation requires a current record."));
}

bool Recordset::isNull(int viewRow, int column) const {
    return columnAt(column).isNull(static_cast<std::size_t>(rowAt(viewRow)));
}

// value takes a view row; storedValue below takes a stored row, which the view maps to.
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
        return QVariant::fromValue<qlonglong>(c.integer(r));
    case ColumnKind::Double:
        return c.doubles[r];
    case ColumnKind::DateTime:
        return unpackDateTime(c.integer(r));
    case ColumnKind::Date:
        return unpackDate(c.integer(r));
    case ColumnKind::Decimal:
    case ColumnKind::Text:
        return utf8(c.text(r));
    }
    return {};
}

// 0 for a null cell and for any column that is not integral, date-time or date; date kinds return
// their packed number.
std::int64_t Recordset::integerAt(int viewRow, int column) const {
    const Column& c = columnAt(column);
    const auto r = static_cast<std::size_t>(rowAt(viewRow));
    switch (c.kind) {
    case ColumnKind::Integer:
    case ColumnKind::DateTime:
    case ColumnKind::Date:
        return c.isNull(r) ? 0 : c.integer(r);
    default:
        return 0;
    }
}

double Recordset::doubleAt(int viewRow, int column) const {
    const Column& c = columnAt(column);
    const auto r = static_cast<std::size_t>(rowAt(viewRow));
    switch (c.kind) {
    case ColumnKind::Double:
        return c.doubles[r];
    case ColumnKind::Integer:
        return c.isNull(r) ? 0.0 : static_cast<double>(c.integer(r));
    case ColumnKind::Decimal:
        // A decimal cell is kept as its text and parsed on each call.
        return core::decimalValue(bytesAt(viewRow, column));
    default:
        return 0.0;
    }
}

std::string_view Recordset::bytesAt(int viewRow, int column) const {
    const Column& c = columnAt(column);
    const auto r = static_cast<std::size_t>(rowAt(viewRow));
    // Only text and decimal columns keep bytes; other kinds give an empty view.
    if (c.kind != ColumnKind::Text && c.kind != ColumnKind::Decimal)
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
        return QString::number(c.integer(r));
    case ColumnKind::Double:
        // Up to 15 significant digits.
        return QString::number(c.doubles[r], 'g', 15);
    case ColumnKind::DateTime:
        return unpackDateTime(c.integer(r)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case ColumnKind::Date:
        return unpackDate(c.integer(r)).toString(QStringLiteral("yyyy-MM-dd"));
    case ColumnKind::Decimal:
    case ColumnKind::Text:
        return utf8(c.text(r));
    }
    return {};
}

std::size_t Recordset::memoryBytes() const {
    std::size_t bytes = m_view.capacity() * sizeof(int) + m_columns.capacity() * sizeof(Column);
    for (const Column& c : m_columns)
        bytes += c.memoryBytes();
    return bytes;
}

// Called once the columns are filled; packing every column here means filling must be complete
// first.
void Recordset::finishFill(int rowCount) {
    m_rowCount = rowCount;
    m_index.clear();
    for (int i = 0; i < columnCount(); ++i) {
        Column& c = m_columns[static_cast<std::size_t>(i)];
        c.lowerName = c.name.toLower();
        // The first column of a name wins, as a join's duplicate names resolve to the first.
        if (!m_index.contains(c.lowerName))
            m_index.insert(c.lowerName, i);
        c.pack();
    }
    rebuildView();
}

// ---------------------------------------------------------------- cursor

void Recordset::moveFirst() {
    // -1 marks no current row on an empty result.
    m_position = isEmpty() ? -1 : 0;
}

// recordCount() - 1, which is -1 on an empty result.
void Recordset::moveLast() {
    m_position = recordCount() - 1;
}

void Recordset::moveNext() {
    // Stepping past the end is an error only when there are rows; the position never goes beyond
    // recordCount().
    if (eof() && !isEmpty())
        throw DbError(QStringLiteral("Either BOF or EOF is True."));
    m_position = std::min(m_position + 1, recordCount());
}

void Recordset::movePrevious() {
    if (bof() && !isEmpty())
        throw DbError(QStringLiteral("Either BOF or EOF is True."));
    m_position = std::max(m_position - 1, -1);
}

void Recordset::moveTo(int viewRow) {
    // rowAt throws for a row outside the view, leaving the position as it was.
    rowAt(viewRow);
    m_position = viewRow;
}

void Recordset::requireCurrent() const {
    if (bof() || eof())
        rowAt(-1); // throws the platform's BOF/EOF error
}

QVariant Recordset::field(const QString& name) const {
    // The column is checked before the current row, so an unknown name is reported first.
    const int column = requireColumn(name);
    requireCurrent();
    return storedValue(rowAt(m_position), column);
}

// ---------------------------------------------------------------- filter and sort

namespace {

// A text or decimal cell against a filter's value.
int compareBytesWithValue(ColumnKind kind, std::string_view bytes, const QVariant& value) {
    // A decimal compares as a number when the filter value parses as one; otherwise its number
    // form is compared as text, ignoring case.
    if (kind == ColumnKind::Decimal) {
        bool ok = false;
        const double wanted = value.toDouble(&ok);
        const double have = core::decimalValue(bytes);
        if (!ok)
            return QString::number(have).compare(value.toString(), Qt::CaseInsensitive);
        return threeWay(have, wanted);
    }
    return utf8(bytes).compare(value.toString(), Qt::CaseInsensitive);
}

// ASCII letters compare without case, like the server's collation; other bytes in code order.
// Inlined into the sort's comparison, which calls it millions of times on a large result.
[[gnu::always_inline]] inline int compareText(std::string_view left, std::string_view right) {
    // A shorter text that is a prefix of the longer sorts first: "ab" before "abc". Bytes above
    // ASCII are not folded, so non-ASCII letters compare by code.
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

} // namespace

// One condition of the filter, bound to its column. On a dictionary column the comparison is made
// once per distinct value, not once per row.
struct Recordset::Test {
    // entryOrders holds -1, 0 or 1 per dictionary entry: how that entry compares with the
    // condition's value. Empty when the column is not a dictionary or the value is null.
    int column;
    const FilterCondition* condition;
    std::vector<signed char> entryOrders;
};

// One sort key, with what makes its comparisons cheap: packed integers read out once, decimals
// parsed once per entry, and the order of a dictionary's entries among themselves.
struct Recordset::SortPlan {
    // Only one of integers, decimals and ranks is filled, by the column's kind; integers are
    // indexed by stored row, decimals and ranks by entry.
    int column;
    bool descending;
    std::vector<std::int64_t> integers;
    std::vector<double> decimals;
    std::vector<std::uint32_t> ranks;
    bool plainText = false; // a text column without a dictionary: row r is entry r
};

// Numbers compare as doubles when the filter value parses as one, else as text ignoring case.
int Recordset::compareWithValue(std::size_t row, int column, const QVariant& value) const {
    const Column& c = columnAt(column);
    switch (c.kind) {
    case ColumnKind::Integer: {
        bool ok = false;
        const double wanted = value.toDouble(&ok);
        if (!ok)
            return QString::number(c.integer(row)).compare(value.toString(), Qt::CaseInsensitive);
        return threeWay(static_cast<double>(c.integer(row)), wanted);
    }
    case ColumnKind::Double: {
        bool ok = false;
        const double wanted = value.toDouble(&ok);
        if (!ok)
            return QString::number(c.doubles[row]).compare(value.toString(), Qt::CaseInsensitive);
        return threeWay(c.doubles[row], wanted);
    }
    case ColumnKind::DateTime:
    case ColumnKind::Date: {
        // A value with no time becomes midnight of its date, then both sides compare as packed
        // numbers.
        QDateTime wanted = value.toDateTime();
        if (!wanted.isValid())
            wanted = QDateTime(value.toDate(), QTime(0, 0));
        return threeWay(c.integer(row), packDateTime(wanted));
    }
    case ColumnKind::Decimal:
    case ColumnKind::Text:
        break;
    }
    return compareBytesWithValue(c.kind, c.text(row), value);
}

std::vector<std::vector<Recordset::Test>> Recordset::compileFilter() const {
    std::vector<std::vector<Test>> groups;
    for (const auto& group : m_filter.groups()) {
        std::vector<Test>& tests = groups.emplace_back();
        for (const FilterCondition& condition : group) {
            // requireColumn throws for a condition naming an unknown column.
            Test& test = tests.emplace_back(Test{requireColumn(condition.column), &condition, {}});
            const Column& c = m_columns[static_cast<std::size_t>(test.column)];
            // A null filter value never reaches entryOrders, as conditionHolds settles nulls
            // first.
            if (!c.isDictionary() || condition.value.isNull())
                continue;
            test.entryOrders.resize(c.entryCount());
            for (std::size_t e = 0; e < c.entryCount(); ++e) {
                test.entryOrders[e] = static_cast<signed char>(
                    threeWay(compareBytesWithValue(c.kind, c.entry(e), condition.value), 0));
            }
        }
    }
    return groups;
}

bool Recordset::conditionHolds(std::size_t row, const Test& test) const {
    const FilterCondition& condition = *test.condition;
    const Column& c = m_columns[static_cast<std::size_t>(test.column)];
    const bool cellNull = c.isNull(row);
    // SQL-like nulls: Equal holds only when both are null, NotEqual unless both are null, every
    // ordering test fails. Cell null against value 5 with NotEqual holds.
    if (cellNull || condition.value.isNull()) {
        const bool bothNull = cellNull && condition.value.isNull();
        using Op = FilterCondition::Op;
        return condition.op == Op::Equal ? bothNull : (condition.op == Op::NotEqual && !bothNull);
    }
    const int order = test.entryOrders.empty() ? compareWithValue(row, test.column, condition.value)
                                               : test.entryOrders[c.entryOf(row)];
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

// A row passes when every condition of some group holds; a group with no conditions passes every
// row.
bool Recordset::matches(std::size_t row, const std::vector<std::vector<Test>>& groups) const {
    for (const auto& group : groups) {
        bool all = true;
        for (const Test& test : group) {
            if (!conditionHolds(row, test)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

int Recordset::compareCells(std::size_t rowA, std::size_t rowB, int column) const {
    const Column& c = m_columns[static_cast<std::size_t>(column)];
    const bool nullA = c.isNull(rowA);
    const bool nullB = c.isNull(rowB);
    // threeWay(nullB, nullA): A null and B not gives threeWay(false, true) = -1, so A comes first;
    // two nulls are equal.
    if (nullA || nullB)
        return threeWay(nullB, nullA); // NULL sorts first
    switch (c.kind) {
    case ColumnKind::Integer:
    case ColumnKind::DateTime:
    case ColumnKind::Date:
        return threeWay(c.integer(rowA), c.integer(rowB));
    case ColumnKind::Double:
        return threeWay(c.doubles[rowA], c.doubles[rowB]);
    case ColumnKind::Decimal:
        return threeWay(core::decimalValue(c.text(rowA)), core::decimalValue(c.text(rowB)));
    case ColumnKind::Text:
        break;
    }
    return compareText(c.text(rowA), c.text(rowB));
}

std::vector<Recordset::SortPlan> Recordset::planSort() const {
    std::vector<SortPlan> plans;
    for (const SortKey& key : m_sort) {
        SortPlan& plan =
            plans.emplace_back(SortPlan{requireColumn(key.column), key.descending, {}, {}, {}});
        const Column& c = m_columns[static_cast<std::size_t>(plan.column)];
        plan.plainText = c.kind == ColumnKind::Text && !c.isDictionary();
        const bool integral = c.kind == ColumnKind::Integer || c.kind == ColumnKind::DateTime ||
                              c.kind == ColumnKind::Date;
        // Packed integers are read out once so the sort does not unpack per comparison; a column
        // of width 8 is read directly instead.
        if (integral && c.packedWidth() != 8) {
            plan.integers.resize(static_cast<std::size_t>(m_rowCount));
            for (std::size_t row = 0; row < plan.integers.size(); ++row)
                plan.integers[row] = c.integer(row);
        } else if (c.kind == ColumnKind::Decimal) {
            // Each decimal entry is parsed once; rows reach it through entryOf.
            plan.decimals.resize(c.entryCount());
            for (std::size_t e = 0; e < c.entryCount(); ++e)
                plan.decimals[e] = core::decimalValue(c.entry(e));
        } else if (c.kind == ColumnKind::Text && c.isDictionary()) {
            // Sorting the entry indices once turns each text comparison during the row sort into
            // comparing two ranks.
            std::vector<std::uint32_t> order(c.entryCount());
            std::iota(order.begin(), order.end(), 0U);
            std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return compareText(c.entry(a), c.entry(b)) < 0;
            });
            // Entries equal but for letter case share a rank, so their rows keep their order.
            plan.ranks.resize(c.entryCount());
            std::uint32_t rank = 0;
            for (std::size_t i = 0; i < order.size(); ++i) {
                // Example: "abc", "ABC", "abd" sort to ranks 0, 0, 1.
                if (i > 0 && compareText(c.entry(order[i - 1]), c.entry(order[i])) != 0)
                    ++rank;
                plan.ranks[order[i]] = rank;
            }
        }
    }
    return plans;
}

void Recordset::rebuildView() {
    // With neither filter nor sort the view is dropped and view rows are the stored rows.
    m_identity = m_filter.isEmpty() && m_sort.isEmpty();
    if (m_identity) {
        release(m_view);
        m_position = isEmpty() ? -1 : 0;
        return;
    }
    m_view.clear();
    if (m_rowCount == 0) {
        m_position = -1;
        return;
    }
    // A filter naming an unknown column throws here and leaves the view empty.
    const std::vector<std::vector<Test>> groups = compileFilter();
    m_view.reserve(static_cast<std::size_t>(m_rowCount));
    for (int row = 0; row < m_rowCount; ++row) {
        if (groups.empty() || matches(static_cast<std::size_t>(row), groups))
            m_view.push_back(row);
    }
    // A filter that keeps few rows gives back the memory reserved for all of them.
    if (m_view.capacity() > m_view.size() * 2)
        m_view.shrink_to_fit();
    const std::vector<SortPlan> plans = planSort();
    if (!plans.empty()) {
        // stable_sort keeps the stored order among rows equal on every key.
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            const auto ra = static_cast<std::size_t>(a);
            const auto rb = static_cast<std::size_t>(b);
            for (const SortPlan& plan : plans) {
                const Column& c = m_columns[static_cast<std::size_t>(plan.column)];
                int order = 0;
                // Null cells always go through compareCells, so nulls sort first ascending
                // whatever plan is used.
                if (plan.plainText && !c.isNull(ra) && !c.isNull(rb))
                    order = compareText(c.entry(ra), c.entry(rb)); // the common header click
                else if ((plan.integers.empty() && plan.decimals.empty() && plan.ranks.empty()) ||
                         c.isNull(ra) || c.isNull(rb))
                    order = compareCells(ra, rb, plan.column);
                else if (!plan.integers.empty())
                    order = threeWay(plan.integers[ra], plan.integers[rb]);
                else if (!plan.decimals.empty())
                    order = threeWay(plan.decimals[c.entryOf(ra)], plan.decimals[c.entryOf(rb)]);
                else
                    order = threeWay(plan.ranks[c.entryOf(ra)], plan.ranks[c.entryOf(rb)]);
                // The first key that differs decides; descending turns the order around, so nulls
                // then come last.
                if (order != 0)
                    return plan.descending ? order > 0 : order < 0;
            }
            return false;
        });
    }
    // Each rebuild puts the cursor back on the first row, or -1 when nothing is left.
    m_position = isEmpty() ? -1 : 0;
}

void Recordset::setFilter(const Filter& filter) {
    m_filter = filter;
    rebuildView();
}

void Recordset::setSort(const QList<SortKey>& keys) {
    // Every key is checked before any is stored, so an unknown column leaves the old sort and view
    // untouched.
    for (const SortKey& key : keys)
        requireColumn(key.column);
    m_sort = keys;
    rebuildView();
}

} // namespace data
