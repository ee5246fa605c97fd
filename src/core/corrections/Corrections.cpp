#include "corrections/Corrections.h"
#include "base/Money.h"

#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Recordset.h"
#include "data/UnitOfWork.h"
#include "ledger/LedgerCheck.h"

#include <limits>

namespace corrections {

using data::Statement;

namespace {

constexpr int kBalanceLow = std::numeric_limits<short>::min();
constexpr int kBalanceHigh = std::numeric_limits<short>::max();

// A stock-out lowers the balance; the other three raise it by their (signed) quantity.
int sign(Action action) {
    return action == Action::StockOut ? -1 : 1;
}

// Begins a unit of work on the part: row locks only (no gap locks, so postings of other parts
// never wait), then the part's master row, which every posting and correction of the part takes
// first; the same statement asks the self-check to read the part again from the posting. False
// when the part is gone.
bool lockPart(data::Connection& conn, const QString& partNo, int postingId) {
    return ledger::lockPartAskingRecheck(conn, partNo, postingId);
}

struct LockedRow {
    int qty = 0;
    int balance = 0;
    QString staff;
};

// The row as it stands under the part's lock, when it still is the row that was listed.
std::optional<LockedRow> readUnchanged(data::Connection& conn, const HeldPosting& held) {
    data::Recordset rs = conn.query(Statement::of(
        QStringLiteral("select part_no,actions,min_qty,menu,aj_rsn,balance,staff from tb_store "
                       "where id=?"),
        held.postingId));
    if (rs.recordCount() != 1)
        return std::nullopt;
    rs.moveFirst();
    if (rs.text(QStringLiteral("part_no")).compare(held.partNo, Qt::CaseInsensitive) != 0 ||
        rs.field(QStringLiteral("actions")).toInt() != static_cast<int>(held.action) ||
        rs.field(QStringLiteral("min_qty")).toInt() != held.oldQty)
        return std::nullopt;
    // Adjustments are listed by their reason, the others by their reference.
    const bool same = held.action == Action::Adjust
                          ? rs.text(QStringLiteral("aj_rsn")) == held.oldReason
                          : rs.text(QStringLiteral("menu")) == held.oldRefNo;
    if (!same)
        return std::nullopt;
    return LockedRow{held.oldQty, rs.field(QStringLiteral("balance")).toInt(),
                     rs.text(QStringLiteral("staff"))};
}

struct Span {
    int rows = 0;
    int low = 0;
    int high = 0;
};

// Rows of the part from `id` on (`fromItself`) or after it, with their balance range.
Span spanOf(data::Connection& conn, const QString& partNo, int id, bool fromItself) {
    data::Recordset rs = conn.query(Statement::of(
        fromItself ? QStringLiteral("select count(*) as num, min(balance) as low, max(balance) as "
                                    "high from tb_store where part_no=? and id>=?")
                   : QStringLiteral("select count(*) as num, min(balance) as low, max(balance) as "
                                    "high from tb_store where part_no=? and id>?"),
        partNo, id));
    Span span;
    if (rs.isEmpty())
        return span;
    rs.moveFirst();
    span.rows = rs.field(QStringLiteral("num")).toInt();
    span.low = rs.field(QStringLiteral("low")).toInt();
    span.high = rs.field(QStringLiteral("high")).toInt();
    return span;
}

bool fits(const Span& span, int delta) {
    if (span.rows == 0)
        return true;
    const qint64 low = qint64(span.low) + delta;
    const qint64 high = qint64(span.high) + delta;
    return low >= kBalanceLow && high <= kBalanceHigh;
}

// A shift that lowers the rows and leaves one below zero stands only with a consent that counts;
// true when it is refused (the outcome then names the lowest balance).
bool refuseNegative(const Span& span, int delta, const ledger::NegativeConsent& negative,
                    Outcome& outcome) {
    if (span.rows == 0 || !ledger::needsNegativeConsent(delta, span.low + delta) ||
        negative.given())
        return false;
    outcome.kind = Outcome::Kind::WouldGoNegative;
    outcome.lowestBalance = span.low + delta;
    return true;
}

// The average stock-in price (rounded to cents) times the quantity as stored, counted exactly;
// 0 without an average. Nothing when it is too large to count.
std::optional<core::Money> moneyOf(data::Connection& conn, const QString& partNo,
                                   core::Quantity quantity) {
    return ledger::averageInPrice(conn, partNo).times(quantity);
}

// A return may not exceed the latest stock-out of the staff who posted it, as it stands under the
// part's lock; the new quantity itself counts, not the change.
std::optional<Outcome::Kind> refuseReturn(data::Connection& conn, const HeldPosting& held,
                                          const LockedRow& row, core::Quantity newQty,
                                          Outcome& outcome) {
    const std::optional<int> lastOut = ledger::latestStockOutQty(conn, held.partNo, row.staff);
    if (!lastOut)
        return Outcome::Kind::NoStockOut;
    outcome.lastStockOut = *lastOut;
    if (newQty.units() > *lastOut)
        return Outcome::Kind::ExceedsLastStockOut;
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------- opening

std::optional<Action> actionOfWord(const QString& word) {
    if (word == QStringLiteral("入库"))
        return Action::StockIn;
    if (word == QStringLiteral("出库"))
        return Action::StockOut;
    if (word == QStringLiteral("退库"))
        return Action::Return;
    if (word == QStringLiteral("调整"))
        return Action::Adjust;
    return std::nullopt;
}

bool mayOpenCorrection(core::Role role, int days, const QDate& postingDay, const QDate& today) {
    if (!core::canCorrectPostings(role))
        return false;
    if (role != core::Role::Normal)
        return true;
    if (!postingDay.isValid())
        return false;
    return !(postingDay.addDays(days) < today);
}

std::optional<int> findPostingId(data::Connection& conn, const ListedRow& row) {
    const std::optional<Action> action = actionOfWord(row.actionWord);
    if (!action || !row.fillDate.isValid())
        return std::nullopt;
    // Balance and reference tell apart postings equal in everything else; an adjustment has no
    // reference, hence the null-safe comparisons.
    const QVariant id = conn.scalar(Statement(
        QStringLiteral("       select id from tb_store where part_no=?  and fill_date=?  "
                       "and staff=?  and actions=? and min_qty=? and isbalance=? "
                       "and balance<=>? and menu<=>? order by id"),
        {row.partNo, row.fillDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), row.staff,
         static_cast<int>(*action), row.quantity,
         row.isBalance ? QStringLiteral("Y") : QStringLiteral("N"), row.balance, row.refNo}));
    if (id.isNull())
        return std::nullopt;
    return id.toInt();
}

QString adjustmentReason(data::Connection& conn, int postingId) {
    const QVariant reason = conn.scalar(
        Statement::of(QStringLiteral("select aj_rsn as rsn from tb_store where id=?"), postingId));
    return reason.isNull() ? QString() : reason.toString();
}

// ---------------------------------------------------------------- edit and delete

Outcome editPosting(data::Connection& conn, const HeldPosting& held, const Edit& edit) {
    return data::runUnitOfWork(conn, [&] {
        Outcome outcome;
        data::Transaction transaction(conn, data::Transaction::Isolation::ReadCommitted);
        if (!lockPart(conn, held.partNo, held.postingId)) {
            outcome.kind = Outcome::Kind::Stale;
            return outcome;
        }
        const std::optional<LockedRow> row = readUnchanged(conn, held);
        if (!row) {
            outcome.kind = Outcome::Kind::Stale;
            return outcome;
        }
        if (held.action == Action::Return) {
            if (const auto refusal = refuseReturn(conn, held, *row, edit.newQty, outcome)) {
                outcome.kind = *refusal;
                return outcome;
            }
        }
        const int increase = edit.newQty.units() - row->qty;
        // The stock left right after this issue, as it stands now, bounds its increase.
        if (held.action == Action::StockOut && row->balance < increase) {
            outcome.kind = Outcome::Kind::ExceedsStock;
            return outcome;
        }
        const int delta = sign(held.action) * increase;
        Span span;
        if (delta != 0) {
            span = spanOf(conn, held.partNo, held.postingId, true);
            if (!fits(span, delta)) {
                outcome.kind = Outcome::Kind::BalanceOutOfRange;
                return outcome;
            }
            if (refuseNegative(span, delta, edit.negative, outcome))
                return outcome;
        }
        // Taken before the row is rewritten: a stock-in's own old quantity still counts.
        const std::optional<core::Money> amount = moneyOf(conn, held.partNo, edit.newQty);
        // Decided on the amount as it will be written, before anything is.
        if (!amount || !amount->fitsMoney()) {
            outcome.kind = Outcome::Kind::MoneyOutOfRange;
            return outcome;
        }
        const QString money = amount->text();
        const int newQty = edit.newQty.units();
        if (held.action == Action::Adjust) {
            conn.execute(
                Statement(QStringLiteral("update tb_store set min_qty=? , menu=?,aj_rsn=?, "
                                         "local_money=?    where id=?"),
                          {newQty, edit.newRefNo, edit.reason, money, held.postingId}));
        } else {
            conn.execute(Statement(
                QStringLiteral("update tb_store set min_qty=? , menu=?,local_money=? where id=?"),
                {newQty, edit.newRefNo, money, held.postingId}));
        }
        if (delta != 0) {
            conn.execute(Statement(
                QStringLiteral("update tb_store set balance=balance+ ? where part_no=? and id>=?"),
                {delta, held.partNo, held.postingId}));
        }
        transaction.commit();
        outcome.shiftedRows = span.rows;
        outcome.delta = delta;
        return outcome;
    });
}

Outcome deletePosting(data::Connection& conn, const HeldPosting& held,
                      const ledger::NegativeConsent& negative) {
    return data::runUnitOfWork(conn, [&] {
        Outcome outcome;
        data::Transaction transaction(conn, data::Transaction::Isolation::ReadCommitted);
        if (!lockPart(conn, held.partNo, held.postingId) || !readUnchanged(conn, held)) {
            outcome.kind = Outcome::Kind::Stale;
            return outcome;
        }
        // Whether the row is the latest is decided now, under the lock, not from the list:
        // someone may have posted since, or deleted the rows after it.
        const Span later = spanOf(conn, held.partNo, held.postingId, false);
        if (later.rows == 0) {
            outcome.wasLatest = true;
            const QVariant previous = conn.scalar(Statement::of(
                QStringLiteral("select max(id) as maxid from tb_store where id<? and part_no=?"),
                held.postingId, held.partNo));
            if (!previous.isNull())
                conn.execute(
                    Statement::of(QStringLiteral("update tb_store set isBalance='Y' where id=?"),
                                  previous.toInt()));
            conn.execute(
                Statement::of(QStringLiteral("delete from tb_store where id=?"), held.postingId));
        } else {
            const int delta = -sign(held.action) * held.oldQty;
            if (!fits(later, delta)) {
                outcome.kind = Outcome::Kind::BalanceOutOfRange;
                return outcome;
            }
            if (refuseNegative(later, delta, negative, outcome))
                return outcome;
            conn.execute(
                Statement::of(QStringLiteral("delete from tb_store where id=?"), held.postingId));
            if (delta != 0) {
                conn.execute(
                    Statement(QStringLiteral(
                                  "update tb_store set balance=balance+? where part_no=? and id>?"),
                              {delta, held.partNo, held.postingId}));
            }
            outcome.shiftedRows = later.rows;
            outcome.delta = delta;
        }
        transaction.commit();
        return outcome;
    });
}

// ---------------------------------------------------------------- effect

Effect editEffect(data::Connection& conn, const HeldPosting& held, int newQty) {
    Effect effect;
    effect.delta = sign(held.action) * (newQty - held.oldQty);
    if (effect.delta == 0)
        return effect;
    const Span span = spanOf(conn, held.partNo, held.postingId, true);
    effect.rows = span.rows;
    if (span.rows > 0)
        effect.lowest = span.low + effect.delta;
    return effect;
}

Effect deleteEffect(data::Connection& conn, const HeldPosting& held) {
    Effect effect;
    const Span span = spanOf(conn, held.partNo, held.postingId, false);
    effect.latest = span.rows == 0;
    effect.delta = -sign(held.action) * held.oldQty;
    if (effect.latest || effect.delta == 0)
        return effect;
    effect.rows = span.rows;
    effect.lowest = span.low + effect.delta;
    return effect;
}

} // namespace corrections
