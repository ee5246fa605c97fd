#include "ledger/LedgerCheck.h"

#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Recordset.h"
#include "data/UnitOfWork.h"
#include "data/WriteLocks.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <tuple>
#include <utility>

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
    QString key; // partKey(partNo)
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
    // Rows up to here were found sound by an earlier check: the walk goes on after them.
    int skipThrough = 0;
    // A full walk of the part's history is needed before its verdict counts.
    bool wantsFullWalk = false;
    // Rows beyond where an earlier check found the part sound were read.
    bool readOn = false;
    // The part's running stock-in sums as read with its rows, and whether it has a master row.
    bool sumsRead = false;
    qint64 keptQty = 0;
    qint64 keptCents = 0;
    bool registered = true;

    // Continues from the row where an earlier check found the part sound, as that row stands now.
    void startAt(const RowMark& row, bool marked, qint64 qty, qint64 cents) {
        add(row, marked);
        inQty = qty;
        inCents = cents;
        skipThrough = row.id;
    }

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
            m_walks.back().key = key;
            if (onNew)
                onNew(m_walks.back(), key);
        }
        m_byBytes.insert(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), index);
        return m_walks[static_cast<std::size_t>(index)];
    }

    PartWalk& walkOfPart(const QString& partNo) {
        const QByteArray bytes = partNo.toUtf8();
        return walkOf(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }

    const std::vector<PartWalk>& walks() const { return m_walks; }
    std::vector<PartWalk>& walks() { return m_walks; }

    // Called with each part's walk as it is first met, with the part's key.
    std::function<void(PartWalk&, const QString&)> onNew;

private:
    QHash<QByteArray, int> m_byBytes;
    QHash<QString, int> m_byKey;
    std::vector<PartWalk> m_walks;
};

// One ledger row as the passes read it: id, part, signed effect, balance, mark, stock-in money.
constexpr char kWalkColumns[] =
    "select s.id, s.part_no, if(s.actions=2, -coalesce(s.min_qty,0), coalesce(s.min_qty,0)),"
    " s.balance, s.isbalance='Y', if(s.actions=1, coalesce(s.local_money,0), null)";
constexpr char kWalkFrom[] = " from tb_store s";
// The same, with the part's running sums. Whether the part is registered is not asked: the
// program posts only for registered parts, and rows added past it are the full check's.
constexpr char kWalkWithSumsFrom[] =
    ", coalesce(i.in_qty,0), coalesce(i.in_money,0) from tb_store s"
    " left join tb_part_in_sums i on i.part_no = s.part_no";

// Adds the rows of a result read with kWalkColumns to their parts' walks; returns the highest id.
int addRows(const data::Recordset& rs, PartWalks& parts) {
    int highest = 0;
    for (int row = 0; row < rs.recordCount(); ++row) {
        PartWalk& walk = parts.walkOf(rs.bytesAt(row, 1));
        RowMark mark;
        mark.id = static_cast<int>(rs.integerAt(row, 0));
        highest = std::max(highest, mark.id);
        if (rs.columnCount() > 6 && !walk.sumsRead) {
            walk.sumsRead = true;
            walk.keptQty = rs.integerAt(row, 6);
            walk.keptCents = centsOf(rs.bytesAt(row, 7));
        }
        if (mark.id <= walk.skipThrough)
            continue;
        walk.readOn = true;
        if (!rs.isNull(row, 3))
            mark.stored = static_cast<int>(rs.integerAt(row, 3));
        mark.expected = walk.previous + rs.integerAt(row, 2);
        walk.add(mark, rs.integerAt(row, 4) != 0);
        if (!rs.isNull(row, 5)) {
            walk.inQty += rs.integerAt(row, 2);
            walk.inCents += centsOf(rs.bytesAt(row, 5));
        }
    }
    return highest;
}

// Walks every ledger row after `after` once, in id order, slice by slice. The server sends each
// row's signed effect, whether it is marked and a stock-in's money, so only six narrow columns
// travel (with `withSums`, also the part's running sums). Returns the highest id read (`after`
// when none).
int walkLedger(data::Connection& conn, PartWalks& parts, qint64 after, bool withSums = false) {
    int highest = static_cast<int>(std::max<qint64>(after, 0));
    for (;;) {
        const data::Recordset rs = conn.query(
            Statement::of(QStringLiteral("%1%2 where s.id > ? order by s.id limit %3")
                              .arg(QString::fromLatin1(kWalkColumns),
                                   QString::fromLatin1(withSums ? kWalkWithSumsFrom : kWalkFrom))
                              .arg(kSliceRows),
                          after));
        highest = std::max(highest, addRows(rs, parts));
        const int count = rs.recordCount();
        if (count < kSliceRows)
            break;
        after = rs.integerAt(count - 1, 0);
    }
    return highest;
}

struct InSums {
    QString partNo;
    qint64 qty = 0;
    qint64 cents = 0;
};

QHash<QString, InSums> inSumsOf(const data::Recordset& rs) {
    QHash<QString, InSums> sums;
    for (int row = 0; row < rs.recordCount(); ++row) {
        const QString partNo = textOf(rs.bytesAt(row, 0));
        sums.insert(partKey(partNo),
                    InSums{partNo, rs.integerAt(row, 1), centsOf(rs.bytesAt(row, 2))});
    }
    return sums;
}

// The running stock-in sums that are not zero, by part key.
QHash<QString, InSums> runningInSums(data::Connection& conn) {
    return inSumsOf(
        conn.query(Statement(QStringLiteral("select part_no, in_qty, in_money from tb_part_in_sums"
                                            " where in_qty <> 0 or in_money <> 0"))));
}

// The part's finding, or nothing when it is sound.
std::optional<LedgerBreak> verdictOf(const PartWalk& walk, bool registered, const InSums& kept) {
    const bool sumsSound = kept.qty == walk.inQty && kept.cents == walk.inCents;
    const std::optional<RowMark> broken = walk.firstBroken(registered, sumsSound);
    if (!broken)
        return std::nullopt;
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
    return found;
}

// Sums of a part without ledger rows should be 0.
LedgerBreak orphanSums(const InSums& orphan) {
    LedgerBreak found;
    found.partNo = orphan.partNo;
    found.markOnLast = true;
    found.inSumsSound = false;
    return found;
}

void sortByPart(std::vector<LedgerBreak>& breaks) {
    std::sort(breaks.begin(), breaks.end(), [](const LedgerBreak& a, const LedgerBreak& b) {
        return partKey(a.partNo) < partKey(b.partNo);
    });
}

// Where a part was last found sound: its last row then, that row's balance, the sums up to it.
struct Checkpoint {
    QString partNo; // as its key: letter case folded, trailing blanks gone
    int id = 0;
    int balance = 0;
    qint64 inQty = 0;
    qint64 inCents = 0;
};

// A recheck request a check has seen, cleared only if no newer one came since.
struct Request {
    QString partNo;
    qint64 ver = 0;
    qint64 fromId = 0;
};

// What a pass leaves behind: its findings, the walks behind them and how far it read.
struct Pass {
    std::vector<LedgerBreak> breaks;
    PartWalks parts;
    QSet<QString> brokenKeys;
    int highId = 0;
    QHash<QString, QString> listed;         // parts of the stored findings, by part key
    QHash<QString, Checkpoint> checkpoints; // by part key
    std::vector<Request> requests;          // recheck requests read
    qint64 windowFrom = 0;                  // the ids the next check reads again
    qint64 windowCount = 0;
    qint64 windowSum = 0;
};

// Ids read again below the last check's highest: a posting still open when that check looked
// had its row's id already. None stays open while this many other rows are written (the server
// ends a transaction left idle for 30 s); on a cluster, ids step by the node count. The count
// and sum of the window's ids tell whether anything arrived in it since.
constexpr qint64 kSettleMarginRows = 10000;

std::vector<Request> readRequests(data::Connection& conn) {
    const data::Recordset rs = conn.query(Statement(QStringLiteral(
        "select part_no, check_ver, recheck_from from tb_part where recheck_from is not null")));
    std::vector<Request> requests;
    requests.reserve(static_cast<std::size_t>(rs.recordCount()));
    for (int row = 0; row < rs.recordCount(); ++row)
        requests.push_back(
            Request{textOf(rs.bytesAt(row, 0)), rs.integerAt(row, 1), rs.integerAt(row, 2)});
    return requests;
}

void readListed(data::Connection& conn, Pass& pass) {
    const data::Recordset rs =
        conn.query(Statement(QStringLiteral("select part_no from tb_ledger_check")));
    for (int row = 0; row < rs.recordCount(); ++row) {
        const QString partNo = textOf(rs.bytesAt(row, 0));
        pass.listed.insert(partKey(partNo), partNo);
    }
}

// How many ledger ids lie in (from, to], and their sum.
std::pair<qint64, qint64> idsIn(data::Connection& conn, qint64 from, qint64 to) {
    const data::Recordset rs =
        conn.query(Statement::of(QStringLiteral("select count(*), cast(coalesce(sum(id),0) as "
                                                "signed) from tb_store where id > ? and id <= ?"),
                                 from, to));
    return {rs.integerAt(0, 0), rs.integerAt(0, 1)};
}

// The window of ids the next check reads again, below the highest id read.
void measureWindow(data::Connection& conn, Pass& pass) {
    const qint64 step = std::max<qint64>(
        1,
        conn.scalar(Statement(QStringLiteral("select @@auto_increment_increment"))).toLongLong());
    pass.windowFrom = std::max<qint64>(0, pass.highId - kSettleMarginRows * step);
    std::tie(pass.windowCount, pass.windowSum) = idsIn(conn, pass.windowFrom, pass.highId);
}

void fullPass(data::Connection& conn, Pass& pass) {
    // One snapshot for the whole pass: the slices, the master rows and the sums read the same
    // moment.
    data::Transaction snapshot(conn, data::Transaction::Isolation::RepeatableRead);
    const QSet<QString> unregistered = unregisteredParts(conn);
    QHash<QString, InSums> sums = runningInSums(conn);
    pass.requests = readRequests(conn);
    pass.highId = walkLedger(conn, pass.parts, std::numeric_limits<qint64>::min());
    measureWindow(conn, pass);
    for (const PartWalk& walk : pass.parts.walks()) {
        const QString& key = walk.key;
        if (auto found = verdictOf(walk, !unregistered.contains(key), sums.take(key))) {
            pass.breaks.push_back(*found);
            pass.brokenKeys.insert(key);
        }
    }
    // Sums left over belong to parts without ledger rows.
    for (const InSums& orphan : std::as_const(sums))
        pass.breaks.push_back(orphanSums(orphan));
    sortByPart(pass.breaks);
}

} // namespace

std::vector<LedgerBreak> findLedgerBreaks(data::Connection& conn) {
    Pass pass;
    fullPass(conn, pass);
    return pass.breaks;
}

namespace {

QVariant optionalValue(const std::optional<int>& value) {
    return value ? QVariant(*value) : QVariant();
}

QVariant optionalValue(const std::optional<qint64>& value) {
    return value ? QVariant(*value) : QVariant();
}

void insertFindings(data::Connection& conn, const std::vector<LedgerBreak>& breaks,
                    const QString& userId, const QString& stamp) {
    constexpr std::size_t kRowsPerInsert = 200;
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

// ---------------------------------------------------------------- the stored checkpoints

// A part number as it goes into the list: percent-encoded only when it holds a separator.
QByteArray listedPartNo(const QString& partNo) {
    QByteArray bytes = partNo.toUtf8();
    if (bytes.contains('\t') || bytes.contains('\n') || bytes.contains('%'))
        bytes = bytes.toPercentEncoding();
    return bytes;
}

QString encodeCheckpoints(const QHash<QString, Checkpoint>& checkpoints) {
    QByteArray text;
    text.reserve(checkpoints.size() * 40);
    char number[24];
    const auto append = [&text, &number](qint64 value, char end) {
        const auto written = std::to_chars(number, number + sizeof number, value);
        text.append(number, written.ptr - number).append(end);
    };
    for (const Checkpoint& c : checkpoints) {
        append(c.id, '\t');
        append(c.balance, '\t');
        append(c.inQty, '\t');
        append(c.inCents, '\t');
        text.append(listedPartNo(c.partNo)).append('\n');
    }
    return QString::fromUtf8(text);
}

QHash<QString, Checkpoint> decodeCheckpoints(std::string_view text) {
    QHash<QString, Checkpoint> checkpoints;
    const QByteArrayView all(text.data(), static_cast<qsizetype>(text.size()));
    checkpoints.reserve(all.count('\n'));
    qsizetype at = 0;
    const auto field = [&all, &at](char end) {
        const qsizetype stop = all.indexOf(end, at);
        const QByteArrayView value = all.sliced(at, (stop < 0 ? all.size() : stop) - at);
        at = stop < 0 ? all.size() : stop + 1;
        return value;
    };
    while (at < all.size()) {
        Checkpoint c;
        c.id = field('\t').toInt();
        c.balance = field('\t').toInt();
        c.inQty = field('\t').toLongLong();
        c.inCents = field('\t').toLongLong();
        const QByteArrayView partNo = field('\n');
        c.partNo = partNo.contains('%')
                       ? QString::fromUtf8(QByteArray::fromPercentEncoding(partNo.toByteArray()))
                       : QString::fromUtf8(partNo);
        // Stored by its key already.
        checkpoints.insert(c.partNo, c);
    }
    return checkpoints;
}

// Where each part the pass judged now stands: a sound part from its last row, a broken one not
// at all (it stays listed until repaired, and is read in full once it has newer rows).
void updateCheckpoints(Pass& pass, bool judgedAll) {
    if (judgedAll)
        pass.checkpoints.clear();
    for (const PartWalk& walk : pass.parts.walks()) {
        if (!judgedAll && !walk.readOn)
            continue;
        const QString& key = walk.key;
        if (!walk.started || pass.brokenKeys.contains(key) || !walk.last.stored) {
            pass.checkpoints.remove(key);
            continue;
        }
        pass.checkpoints.insert(
            key, Checkpoint{walk.key, walk.last.id, *walk.last.stored, walk.inQty, walk.inCents});
    }
}

// The pass's findings and checkpoints in place of the earlier ones; requests it has seen are
// cleared unless a newer one came since.
void savePass(data::Connection& conn, const Pass& pass, const QString& userId,
              const QString& stamp) {
    insertFindings(conn, pass.breaks, userId, stamp);
    for (const Request& request : pass.requests)
        conn.execute(Statement::of(QStringLiteral("update tb_part set recheck_from=null"
                                                  " where part_no=? and check_ver=?"),
                                   request.partNo, request.ver));
    conn.execute(Statement(
        QStringLiteral("insert into tb_ledger_check_state (id, high_id, window_from,"
                       " window_count, window_sum, checkpoints) values (1,?,?,?,?,?)"
                       " on duplicate key update high_id=values(high_id),"
                       " window_from=values(window_from), window_count=values(window_count),"
                       " window_sum=values(window_sum), checkpoints=values(checkpoints)"),
        {pass.highId, pass.windowFrom, pass.windowCount, pass.windowSum,
         encodeCheckpoints(pass.checkpoints)}));
}

RepairResult repairPart(data::Connection& conn, const QString& partNo, const QString& userId,
                        const QString& stamp);

} // namespace

std::vector<LedgerBreak> runLedgerCheck(data::Connection& conn, const QString& userId,
                                        const QString& stamp) {
    Pass pass;
    fullPass(conn, pass);
    updateCheckpoints(pass, true);
    data::runInTransaction(conn, [&] {
        core::lockWrites(conn, "tb_ledger_check");
        conn.execute(Statement(QStringLiteral("delete from tb_ledger_check")));
        savePass(conn, pass, userId, stamp);
    });
    return pass.breaks;
}

namespace {

struct SavedState {
    qint64 highId = 0;
    qint64 windowFrom = 0;
    qint64 windowCount = 0;
    qint64 windowSum = 0;
};

// What the previous check left, or nothing when no check has run yet.
std::optional<SavedState> readState(data::Connection& conn, Pass& pass) {
    const data::Recordset rs =
        conn.query(Statement(QStringLiteral("select high_id, window_from, window_count, window_sum,"
                                            " checkpoints from tb_ledger_check_state where id=1")));
    if (rs.isEmpty())
        return std::nullopt;
    pass.checkpoints = decodeCheckpoints(rs.bytesAt(0, 4));
    return SavedState{rs.integerAt(0, 0), rs.integerAt(0, 1), rs.integerAt(0, 2),
                      rs.integerAt(0, 3)};
}

// The id after which this pass reads: the previous highest, or the window below it when rows
// arrived there since (a posting that was still open).
qint64 readFrom(data::Connection& conn, const SavedState& saved) {
    const bool quiet = idsIn(conn, saved.windowFrom, saved.highId) ==
                       std::pair(saved.windowCount, saved.windowSum);
    return quiet ? saved.highId : saved.windowFrom;
}

// Parts with more than one current row: broken whatever their newer rows say.
QStringList markedTwice(data::Connection& conn) {
    const data::Recordset rs = conn.query(Statement(QStringLiteral(
        "select part_no from tb_store where isbalance='Y' group by part_no having count(*) > 1")));
    QStringList parts;
    for (int row = 0; row < rs.recordCount(); ++row)
        parts << textOf(rs.bytesAt(row, 0));
    return parts;
}

// The part's running sums and whether it is registered, for a part read without newer rows.
void readPartSums(data::Connection& conn, PartWalk& walk) {
    const data::Recordset rs = conn.query(
        Statement::of(QStringLiteral("select coalesce(i.in_qty,0), coalesce(i.in_money,0),"
                                     " p.part_no is not null from (select ? as part_no) t"
                                     " left join tb_part_in_sums i on i.part_no = t.part_no"
                                     " left join tb_part p on p.part_no = t.part_no"),
                      walk.partNo));
    walk.sumsRead = true;
    walk.keptQty = rs.integerAt(0, 0);
    walk.keptCents = centsOf(rs.bytesAt(0, 1));
    walk.registered = rs.integerAt(0, 2) != 0;
}

// Reads the part's whole history again in place of what the walk holds.
void walkWholePart(data::Connection& conn, PartWalk& walk) {
    PartWalks one;
    addRows(conn.query(Statement::of(
                QStringLiteral("%1%2 where s.part_no=? order by s.id")
                    .arg(QString::fromLatin1(kWalkColumns), QString::fromLatin1(kWalkFrom)),
                walk.partNo)),
            one);
    PartWalk fresh = one.walks().empty() ? PartWalk() : one.walks().front();
    fresh.partNo = walk.partNo;
    fresh.key = walk.key;
    fresh.readOn = true;
    fresh.sumsRead = walk.sumsRead;
    fresh.keptQty = walk.keptQty;
    fresh.keptCents = walk.keptCents;
    fresh.registered = walk.registered;
    walk = fresh;
}

// Judges one part the pass read: newer rows from where it was found sound first; only its
// whole history may call it broken, as what it was found as may be stale.
std::optional<LedgerBreak> judge(data::Connection& conn, PartWalk& walk) {
    const auto kept = [&walk] { return InSums{walk.partNo, walk.keptQty, walk.keptCents}; };
    if (!walk.wantsFullWalk && walk.sumsRead && !verdictOf(walk, walk.registered, kept()))
        return std::nullopt;
    if (!walk.sumsRead)
        readPartSums(conn, walk);
    walkWholePart(conn, walk);
    if (walk.started)
        return verdictOf(walk, walk.registered, kept());
    if (walk.keptQty != 0 || walk.keptCents != 0)
        return orphanSums(kept());
    return std::nullopt;
}

// False when no check has run yet.
bool incrementalPass(data::Connection& conn, Pass& pass, SavedState& saved) {
    data::Transaction snapshot(conn, data::Transaction::Isolation::RepeatableRead);
    const std::optional<SavedState> state = readState(conn, pass);
    if (!state)
        return false;
    saved = *state;
    const qint64 after = readFrom(conn, saved);
    readListed(conn, pass);
    pass.requests = readRequests(conn);
    // Each part goes on from where it was found sound; a listed part without one is read in
    // full, a part never checked is new and starts from nothing.
    pass.parts.onNew = [&pass](PartWalk& walk, const QString& key) {
        const auto c = pass.checkpoints.constFind(key);
        if (c != pass.checkpoints.cend()) {
            RowMark row;
            row.id = c->id;
            row.stored = c->balance;
            row.expected = c->balance;
            // Its mark is not read again: a part marked twice is found below.
            walk.startAt(row, false, c->inQty, c->inCents);
        } else if (pass.listed.contains(key)) {
            walk.wantsFullWalk = true;
        }
    };
    // A request from a row after the checkpoint needs nothing more: newer rows are read anyway.
    for (const Request& request : pass.requests) {
        PartWalk& walk = pass.parts.walkOfPart(request.partNo);
        const auto c = pass.checkpoints.constFind(partKey(request.partNo));
        if (c == pass.checkpoints.cend() || request.fromId <= c->id)
            walk.wantsFullWalk = true;
    }
    pass.highId =
        static_cast<int>(std::max<qint64>(saved.highId, walkLedger(conn, pass.parts, after, true)));
    for (const QString& partNo : markedTwice(conn))
        pass.parts.walkOfPart(partNo).wantsFullWalk = true;
    for (PartWalk& walk : pass.parts.walks()) {
        if (!walk.readOn && !walk.wantsFullWalk)
            continue; // found where it was left
        if (auto found = judge(conn, walk)) {
            pass.breaks.push_back(*found);
            pass.brokenKeys.insert(walk.key);
        }
    }
    measureWindow(conn, pass);
    sortByPart(pass.breaks);
    return true;
}

// Another check saved since this one read (two administrators at once): its state stands.
bool stateUnchanged(data::Connection& conn, const SavedState& saved) {
    core::lockWrites(conn, "tb_ledger_check");
    const data::Recordset rs = conn.query(Statement(QStringLiteral(
        "select high_id, window_sum from tb_ledger_check_state where id=1 for update")));
    return !rs.isEmpty() && rs.integerAt(0, 0) == saved.highId &&
           rs.integerAt(0, 1) == saved.windowSum;
}

} // namespace

IncrementalCheck runIncrementalLedgerCheck(data::Connection& conn, const QString& userId,
                                           const QString& stamp) {
    IncrementalCheck result;
    Pass pass;
    SavedState saved;
    if (!incrementalPass(conn, pass, saved)) {
        result.full = true;
        result.found = runLedgerCheck(conn, userId, stamp);
        return result;
    }
    updateCheckpoints(pass, false);
    data::runInTransaction(conn, [&] {
        if (!stateUnchanged(conn, saved))
            return;
        for (const PartWalk& walk : pass.parts.walks()) {
            const auto listed = pass.listed.constFind(walk.key);
            if (walk.readOn && listed != pass.listed.cend())
                conn.execute(Statement::of(
                    QStringLiteral("delete from tb_ledger_check where part_no=?"), *listed));
        }
        savePass(conn, pass, userId, stamp);
    });
    result.found = pass.breaks;
    result.partsRead =
        static_cast<int>(std::count_if(pass.parts.walks().cbegin(), pass.parts.walks().cend(),
                                       [](const PartWalk& walk) { return walk.readOn; }));
    return result;
}

bool lockPartAskingRecheck(data::Connection& conn, const QString& partNo, int fromId) {
    // One statement: a correction pays no round trip for it.
    return conn.execute(Statement::of(
               QStringLiteral("update tb_part set lock_ver=lock_ver+1, check_ver=check_ver+1,"
                              " recheck_from=least(coalesce(recheck_from, ?), ?)"
                              " where part_no=?"),
               fromId, fromId, partNo)) == 1;
}

void askRecheck(data::Connection& conn, const QString& partNo, int fromId) {
    lockPartAskingRecheck(conn, partNo, fromId);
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

// The server's error for a row its table's CHECK refuses.
constexpr int kCheckConstraintFailed = 4025;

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
    const QString rechain = QStringLiteral(
        "update tb_store s join (select id, sum(if(actions=2, -coalesce(min_qty,0),"
        " coalesce(min_qty,0))) over (order by id) as expected from tb_store where part_no=?)"
        " x on x.id = s.id set s.balance = x.expected"
        " where s.part_no=?"
        " and (@ledger_repair_low := least(@ledger_repair_low, x.expected)) is not null"
        " and (@ledger_repair_high := greatest(@ledger_repair_high, x.expected)) is not null"
        " and not (s.balance <=> x.expected)");
    try {
        result.balanceRows = static_cast<int>(conn.execute(Statement::of(rechain, partNo, partNo)));
    } catch (const data::DbError& error) {
        // The ledger's own check of the 16-bit range refused a balance: the unit rolls back.
        if (error.nativeError() != kCheckConstraintFailed)
            throw;
        result.outcome = RepairResult::Outcome::BalanceOutOfRange;
        return result;
    }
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
    askRecheck(conn, partNo, 0);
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
