#include "ledger/LedgerCheck.h"

#include "data/Connection.h"
#include "data/Recordset.h"
#include "data/UnitOfWork.h"
#include "data/WriteLocks.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace ledger {

using data::Statement;

namespace {

// Rows fetched per round trip: the driver buffers a whole result, so the pass reads the table
// in slices of the primary key instead of one result of every row.
constexpr int kSliceRows = 100000;

// Part numbers compare without regard to letter case or trailing blanks, as the server's
// collation compares them.
QString partKey(const QString& partNo) {
    qsizetype end = partNo.size();
    while (end > 0 && partNo.at(end - 1) == QLatin1Char(' '))
        --end;
    return partNo.left(end).toCaseFolded();
}

QString textOf(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A money column as the server writes it ("-12.50") in cents; digits after the second decimal
// do not occur in a column of two decimals.
qint64 centsOf(std::string_view text) {
    bool negative = false;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    qint64 cents = 0;
    int decimals = -1;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '.') {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9' || decimals == 2)
            break;
        cents = cents * 10 + (c - '0');
        if (decimals >= 0)
            ++decimals;
    }
    for (int missing = decimals < 0 ? 2 : 2 - decimals; missing > 0; --missing)
        cents *= 10;
    return negative ? -cents : cents;
}

// A row's place in the chain: its id, its stored balance and the balance it should have.
struct RowMark {
    int id = 0;
    std::optional<int> stored;
    qint64 expected = 0;
};

// What the pass keeps of one part while it walks the part's rows in id order.
struct PartWalk {
    QString partNo;
    bool started = false;
    qint64 previous = 0; // the balance the next row builds on
    RowMark first;
    RowMark last;
    bool lastMarked = false;
    int marks = 0;
    std::optional<RowMark> firstMark;
    std::optional<RowMark> firstBalanceBreak;
    int balanceBreaks = 0;
    // Sums over the stock-in rows, as the running sums should hold them.
    qint64 inQty = 0;
    qint64 inCents = 0;

    void add(const RowMark& row, bool marked) {
        if (!started) {
            first = row;
            started = true;
        }
        last = row;
        lastMarked = marked;
        if (marked) {
            ++marks;
            if (!firstMark)
                firstMark = row;
        }
        if (!row.stored || *row.stored != row.expected) {
            ++balanceBreaks;
            if (!firstBalanceBreak)
                firstBalanceBreak = row;
        }
        // A missing balance breaks its own row only: the next row builds on what it should be.
        previous = row.stored ? *row.stored : row.expected;
    }

    // The first row that breaks a rule, if any. Wrong sums are not tied to a row: the part's
    // first row stands for them.
    std::optional<RowMark> firstBroken(bool registered, bool sumsSound) const {
        std::optional<RowMark> broken = firstBalanceBreak;
        const auto earlier = [&broken](const RowMark& row) {
            if (!broken || row.id < broken->id)
                broken = row;
        };
        if (marks != 1 || !lastMarked)
            earlier(firstMark && firstMark->id != last.id ? *firstMark : last);
        if (!registered || !sumsSound)
            earlier(first);
        return broken;
    }
};

// Ledger parts without a master row, by part key.
QSet<QString> unregisteredParts(data::Connection& conn) {
    // A left join of the distinct ledger parts: the server materialises a not-exists form into a
    // plan several times slower.
    const data::Recordset rs = conn.query(Statement(
        QStringLiteral("select s.part_no from (select part_no from tb_store group by part_no) s"
                       " left join tb_part p on p.part_no = s.part_no where p.part_no is null")));
    QSet<QString> keys;
    for (int row = 0; row < rs.recordCount(); ++row)
        keys.insert(partKey(textOf(rs.bytesAt(row, 0))));
    return keys;
}

// The walks of the parts met so far. Rows come in id order, so the parts interleave: a row finds
// its part by the stored bytes first, and only a part number not seen before is folded into its
// part key (spellings the server treats as one part share one walk).
class PartWalks {
public:
    PartWalks() {
        m_byBytes.reserve(1 << 15);
        m_byKey.reserve(1 << 15);
    }

    PartWalk& walkOf(std::string_view bytes) {
        const QByteArray stored =
            QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
        const auto known = m_byBytes.constFind(stored);
        if (known != m_byBytes.cend())
            return m_walks[static_cast<std::size_t>(known.value())];
        const QString partNo = textOf(bytes);
        const QString key = partKey(partNo);
        int index = m_byKey.value(key, -1);
        if (index < 0) {
            index = static_cast<int>(m_walks.size());
            m_byKey.insert(key, index);
            m_walks.emplace_back().partNo = partNo;
        }
        m_byBytes.insert(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), index);
        return m_walks[static_cast<std::size_t>(index)];
    }

    const std::vector<PartWalk>& walks() const { return m_walks; }

private:
    QHash<QByteArray, int> m_byBytes;
    QHash<QString, int> m_byKey;
    std::vector<PartWalk> m_walks;
};

// Walks every ledger row once, in id order, slice by slice. The server sends each row's signed
// effect, whether it is marked and a stock-in's money, so only six narrow columns travel.
void walkLedger(data::Connection& conn, PartWalks& parts) {
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        const data::Recordset rs = conn.query(
            Statement::of(QStringLiteral("select id, part_no, if(actions=2, -coalesce(min_qty,0),"
                                         " coalesce(min_qty,0)), balance, isbalance='Y',"
                                         " if(actions=1, coalesce(local_money,0), null)"
                                         " from tb_store where id > ? order by id limit %1")
                              .arg(kSliceRows),
                          after));
        const int count = rs.recordCount();
        for (int row = 0; row < count; ++row) {
            PartWalk& walk = parts.walkOf(rs.bytesAt(row, 1));
            RowMark mark;
            mark.id = static_cast<int>(rs.integerAt(row, 0));
            if (!rs.isNull(row, 3))
                mark.stored = static_cast<int>(rs.integerAt(row, 3));
            mark.expected = walk.previous + rs.integerAt(row, 2);
            walk.add(mark, rs.integerAt(row, 4) != 0);
            if (!rs.isNull(row, 5)) {
                walk.inQty += rs.integerAt(row, 2);
                walk.inCents += centsOf(rs.bytesAt(row, 5));
            }
        }
        if (count < kSliceRows)
            break;
        after = rs.integerAt(count - 1, 0);
    }
}

struct InSums {
    QString partNo;
    qint64 qty = 0;
    qint64 cents = 0;
};

// The running stock-in sums that are not zero, by part key.
QHash<QString, InSums> runningInSums(data::Connection& conn) {
    const data::Recordset rs =
        conn.query(Statement(QStringLiteral("select part_no, in_qty, in_money from tb_part_in_sums"
                                            " where in_qty <> 0 or in_money <> 0")));
    QHash<QString, InSums> sums;
    for (int row = 0; row < rs.recordCount(); ++row) {
        const QString partNo = textOf(rs.bytesAt(row, 0));
        sums.insert(partKey(partNo),
                    InSums{partNo, rs.integerAt(row, 1), centsOf(rs.bytesAt(row, 2))});
    }
    return sums;
}

} // namespace

std::vector<LedgerBreak> findLedgerBreaks(data::Connection& conn) {
    // One snapshot for the whole pass: the slices, the master rows and the sums read the same
    // moment.
    data::Transaction snapshot(conn, data::Transaction::Isolation::RepeatableRead);
    const QSet<QString> unregistered = unregisteredParts(conn);
    QHash<QString, InSums> sums = runningInSums(conn);
    PartWalks parts;
    walkLedger(conn, parts);

    std::vector<LedgerBreak> breaks;
    for (const PartWalk& walk : parts.walks()) {
        const QString key = partKey(walk.partNo);
        const bool registered = !unregistered.contains(key);
        const InSums kept = sums.take(key);
        const bool sumsSound = kept.qty == walk.inQty && kept.cents == walk.inCents;
        const std::optional<RowMark> broken = walk.firstBroken(registered, sumsSound);
        if (!broken)
            continue;
        LedgerBreak found;
        found.partNo = walk.partNo;
        found.firstId = broken->id;
        found.storedBalance = broken->stored;
        found.expectedBalance = broken->expected;
        found.marks = walk.marks;
        found.markOnLast = walk.lastMarked;
        found.balanceBreaks = walk.balanceBreaks;
        found.registered = registered;
        found.lastId = walk.last.id;
        found.inSumsSound = sumsSound;
        breaks.push_back(found);
    }
    // Sums left over belong to parts without ledger rows, whose sums should be 0.
    for (const InSums& orphan : std::as_const(sums)) {
        LedgerBreak found;
        found.partNo = orphan.partNo;
        found.markOnLast = true;
        found.inSumsSound = false;
        breaks.push_back(found);
    }
    std::sort(breaks.begin(), breaks.end(), [](const LedgerBreak& a, const LedgerBreak& b) {
        return partKey(a.partNo) < partKey(b.partNo);
    });
    return breaks;
}

namespace {

QVariant optionalValue(const std::optional<int>& value) {
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalValue(const std::optional<qint64>& value) {
    return value ? QVariant(*value) : QVariant();
}

void saveFindings(data::Connection& conn, const std::vector<LedgerBreak>& breaks,
                  const QString& userId, const QString& stamp) {
    constexpr std::size_t kRowsPerInsert = 200;
    conn.execute(Statement(QStringLiteral("delete from tb_ledger_check")));
    for (std::size_t start = 0; start < breaks.size(); start += kRowsPerInsert) {
        Statement insert(QStringLiteral(
            "insert into tb_ledger_check (part_no, first_id, stored_balance, expected_balance,"
            " marks, mark_on_last, balance_breaks, registered, last_id, in_sums, checked_by,"
            " checked_at)"
            " values "));
        const std::size_t end = std::min(breaks.size(), start + kRowsPerInsert);
        for (std::size_t i = start; i < end; ++i) {
            const LedgerBreak& b = breaks[i];
            insert.append(i == start ? QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?)")
                                     : QStringLiteral(",(?,?,?,?,?,?,?,?,?,?,?,?)"),
                          {b.partNo, b.firstId, optionalValue(b.storedBalance),
                           optionalValue(b.expectedBalance), b.marks,
                           QString::fromLatin1(b.markOnLast ? "Y" : "N"), b.balanceBreaks,
                           QString::fromLatin1(b.registered ? "Y" : "N"), b.lastId,
                           QString::fromLatin1(b.inSumsSound ? "Y" : "N"), userId, stamp});
        }
        conn.execute(insert);
    }
}

RepairResult repairPart(data::Connection& conn, const QString& partNo, const QString& userId,
                        const QString& stamp);

} // namespace

std::vector<LedgerBreak> runLedgerCheck(data::Connection& conn, const QString& userId,
                                        const QString& stamp) {
    std::vector<LedgerBreak> breaks = findLedgerBreaks(conn);
    data::runInTransaction(conn, [&] { saveFindings(conn, breaks, userId, stamp); });
    return breaks;
}

RepairResult repairPartLedger(data::Connection& conn, const QString& partNo, const QString& userId,
                              const QString& stamp) {
    return data::runUnitOfWork(conn, [&] { return repairPart(conn, partNo, userId, stamp); });
}

namespace {

// Recounts the part's running stock-in sums from its rows when they differ; true when they did.
bool recountInSums(data::Connection& conn, const QString& partNo) {
    const data::Recordset counted = conn.query(
        Statement::of(QStringLiteral("select cast(coalesce(sum(coalesce(min_qty,0)),0) as signed),"
                                     " coalesce(sum(coalesce(local_money,0)),0)"
                                     " from tb_store where part_no=? and actions=1"),
                      partNo));
    const qint64 qty = counted.integerAt(0, 0);
    const qint64 cents = centsOf(counted.bytesAt(0, 1));
    const data::Recordset kept = conn.query(Statement::of(
        QStringLiteral("select in_qty, in_money from tb_part_in_sums where part_no=?"), partNo));
    const bool keptSums = kept.recordCount() == 1;
    if (keptSums ? kept.integerAt(0, 0) == qty && centsOf(kept.bytesAt(0, 1)) == cents
                 : qty == 0 && cents == 0)
        return false;
    conn.execute(Statement(QStringLiteral("insert into tb_part_in_sums (part_no, in_qty, in_money)"
                                          " values (?,?,?) on duplicate key update"
                                          " in_qty=values(in_qty), in_money=values(in_money)"),
                           {partNo, qty, textOf(counted.bytesAt(0, 1))}));
    return true;
}

RepairResult repairPart(data::Connection& conn, const QString& partNo, const QString& userId,
                        const QString& stamp) {
    RepairResult result;
    data::Transaction transaction(conn, data::Transaction::Isolation::ReadCommitted);
    if (!core::lockPart(conn, partNo)) {
        result.outcome = RepairResult::Outcome::PartMissing;
        return result;
    }
    // Rows before the first broken one already hold their running sum, so only the broken row
    // and the rows after it change. The statement also keeps the lowest and highest running sum
    // in two session variables: reading the 100,000 balances of a busy part again would cost
    // a tenth of the repair. Least and greatest do not depend on the order rows are visited.
    conn.execute(Statement(QStringLiteral("set @ledger_repair_low = 0, @ledger_repair_high = 0")));
    result.balanceRows = static_cast<int>(conn.execute(Statement::of(
        QStringLiteral(
            "update tb_store s join (select id, sum(if(actions=2, -coalesce(min_qty,0),"
            " coalesce(min_qty,0))) over (order by id) as expected from tb_store where part_no=?)"
            " x on x.id = s.id set s.balance = x.expected"
            " where s.part_no=?"
            " and (@ledger_repair_low := least(@ledger_repair_low, x.expected)) is not null"
            " and (@ledger_repair_high := greatest(@ledger_repair_high, x.expected)) is not null"
            " and not (s.balance <=> x.expected)"),
        partNo, partNo)));
    if (result.balanceRows > 0) {
        const data::Recordset range =
            conn.query(Statement(QStringLiteral("select cast(@ledger_repair_low as signed),"
                                                " cast(@ledger_repair_high as signed)")));
        if (range.integerAt(0, 0) < std::numeric_limits<short>::min() ||
            range.integerAt(0, 1) > std::numeric_limits<short>::max()) {
            result.outcome = RepairResult::Outcome::BalanceOutOfRange;
            return result;
        }
    }
    const QVariant lastId = conn.scalar(
        Statement::of(QStringLiteral("select max(id) from tb_store where part_no=?"), partNo));
    if (!lastId.isNull()) {
        result.markRows = static_cast<int>(conn.execute(Statement::of(
            QStringLiteral("update tb_store set isbalance=if(id=?,'Y','N') where part_no=?"
                           " and ((isbalance='Y' and id<>?) or (id=? and isbalance<>'Y'))"),
            lastId, partNo, lastId, lastId)));
    }
    result.sumsRebuilt = recountInSums(conn, partNo);
    conn.execute(
        Statement::of(QStringLiteral("delete from tb_ledger_check where part_no=?"), partNo));
    if (result.balanceRows == 0 && result.markRows == 0 && !result.sumsRebuilt) {
        result.outcome = RepairResult::Outcome::Sound;
        transaction.commit();
        return result;
    }
    conn.execute(Statement::of(
        QStringLiteral("insert into tb_ledger_repair (part_no, repaired_by, repaired_at,"
                       " balance_rows, mark_rows, sums_rebuilt) values (?,?,?,?,?,?)"),
        partNo, userId, stamp, result.balanceRows, result.markRows,
        QString::fromLatin1(result.sumsRebuilt ? "Y" : "N")));
    transaction.commit();
    return result;
}

} // namespace

} // namespace ledger
