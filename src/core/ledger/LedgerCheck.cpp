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

    // The first row that breaks a rule, if any.
    std::optional<RowMark> firstBroken(bool registered) const {
        std::optional<RowMark> broken = firstBalanceBreak;
        const auto earlier = [&broken](const RowMark& row) {
            if (!broken || row.id < broken->id)
                broken = row;
        };
        if (marks != 1 || !lastMarked)
            earlier(firstMark && firstMark->id != last.id ? *firstMark : last);
        if (!registered)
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
// effect and whether it is marked, so only five narrow columns travel.
void walkLedger(data::Connection& conn, PartWalks& parts) {
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        const data::Recordset rs = conn.query(
            Statement::of(QStringLiteral("select id, part_no, if(actions=2, -coalesce(min_qty,0),"
                                         " coalesce(min_qty,0)), balance, isbalance='Y'"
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
        }
        if (count < kSliceRows)
            break;
        after = rs.integerAt(count - 1, 0);
    }
}

} // namespace

std::vector<LedgerBreak> findLedgerBreaks(data::Connection& conn) {
    // One snapshot for the whole pass: the slices and the master rows read the same moment.
    data::Transaction snapshot(conn, data::Transaction::Isolation::RepeatableRead);
    const QSet<QString> unregistered = unregisteredParts(conn);
    PartWalks parts;
    walkLedger(conn, parts);

    std::vector<LedgerBreak> breaks;
    for (const PartWalk& walk : parts.walks()) {
        const bool registered = !unregistered.contains(partKey(walk.partNo));
        const std::optional<RowMark> broken = walk.firstBroken(registered);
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
            " marks, mark_on_last, balance_breaks, registered, last_id, checked_by, checked_at)"
            " values "));
        const std::size_t end = std::min(breaks.size(), start + kRowsPerInsert);
        for (std::size_t i = start; i < end; ++i) {
            const LedgerBreak& b = breaks[i];
            insert.append(i == start ? QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?)")
                                     : QStringLiteral(",(?,?,?,?,?,?,?,?,?,?,?)"),
                          {b.partNo, b.firstId, optionalValue(b.storedBalance),
                           optionalValue(b.expectedBalance), b.marks,
                           QString::fromLatin1(b.markOnLast ? "Y" : "N"), b.balanceBreaks,
                           QString::fromLatin1(b.registered ? "Y" : "N"), b.lastId, userId, stamp});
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
    conn.execute(
        Statement::of(QStringLiteral("delete from tb_ledger_check where part_no=?"), partNo));
    if (result.balanceRows == 0 && result.markRows == 0) {
        result.outcome = RepairResult::Outcome::Sound;
        transaction.commit();
        return result;
    }
    conn.execute(Statement::of(
        QStringLiteral("insert into tb_ledger_repair (part_no, repaired_by, repaired_at,"
                       " balance_rows, mark_rows) values (?,?,?,?,?)"),
        partNo, userId, stamp, result.balanceRows, result.markRows));
    transaction.commit();
    return result;
}

} // namespace

} // namespace ledger
