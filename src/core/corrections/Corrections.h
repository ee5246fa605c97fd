#pragma once

#include "ledger/Posting.h"
#include "session/Role.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace data {
class Connection;
}

namespace corrections {

using ledger::Action;

// ---------------------------------------------------------------- opening from the list

// One row of the movement list as it was listed (the cells the double-click reads).
struct ListedRow {
    QString partNo;
    QString partName;
    QString actionWord; // 入库, 出库, 退库, 调整
    QVariant quantity;  // min_qty
    QVariant balance;
    bool isBalance = false; // listed as 是
    QVariant refNo;         // menu; null for adjustments
    QDateTime fillDate;
    QString staff;
};

// The action a list's action word stands for; nothing for any other word.
std::optional<Action> actionOfWord(const QString& word);

// Whether a user of `role` may still open the correction of a posting made on `postingDay`:
// a Normal user only until the day `days` after it, that day included; Guests never;
// the others always.
bool mayOpenCorrection(core::Role role, int days, const QDate& postingDay, const QDate& today);

// The ledger id of the listed row: the first row (by id) equal in every listed value. Rows equal
// in all of them (part, second, staff, action, quantity, mark, balance, reference) are
// interchangeable for a correction: whichever is taken, the ledger ends the same.
std::optional<int> findPostingId(data::Connection& conn, const ListedRow& row);

// An adjustment's reason; a null reason is the empty text.
QString adjustmentReason(data::Connection& conn, int postingId);

// ---------------------------------------------------------------- edit and delete

// The posting as a correction window holds it from its opening.
struct HeldPosting {
    int postingId = 0;
    QString partNo;
    Action action = Action::StockIn;
    int oldQty = 0;    // min_qty as listed
    QString oldRefNo;  // menu as listed; empty for adjustments
    QString oldReason; // aj_rsn as listed; adjustments only
};

struct Edit {
    core::Quantity newQty; // the typed quantity as stored; money follows it
    QString newRefNo;      // trimmed, at most 30 characters
    QString reason;        // adjustments only: trimmed, at most 100 characters
    ledger::NegativeConsent negative;
};

struct Outcome {
    enum class Kind {
        Done,
        // The row is gone, or its quantity or reference changed since it was listed: another
        // clerk corrected it. Nothing was written.
        Stale,
        // Stock-out: the increase of the issue is above the row's balance read under the lock.
        ExceedsStock,
        // Return: the staff who posted it has no stock-out of the part (any more).
        NoStockOut,
        // Return: the new quantity is above that staff's latest stock-out of the part.
        ExceedsLastStockOut,
        // A balance of the part would leave -32768..32767.
        BalanceOutOfRange,
        // The money of the row would not fit its column.
        MoneyOutOfRange,
        // The correction lowers balances of the part and leaves one below zero (`lowestBalance`)
        // without a consent that counts. Nothing was written.
        WouldGoNegative,
    };
    Kind kind = Kind::Done;
    int shiftedRows = 0;    // rows whose balance moved
    int delta = 0;          // by how much
    bool wasLatest = false; // delete: the row was the part's current one
    int lastStockOut = 0;   // return: the staff's latest stock-out, read under the lock
    int lowestBalance = 0;  // WouldGoNegative: the lowest balance the correction would leave
};

// Rewrites the row's quantity, reference (and reason) and money, and shifts the balance of the
// row and of every later row of the part by the change, in one transaction under the part's lock.
// The row's state, and for a return the latest stock-out of the staff who posted it, are read
// under that lock. A database error rolls everything back and is thrown.
Outcome editPosting(data::Connection& conn, const HeldPosting& held, const Edit& edit);

// Deletes the row in one transaction under the part's lock. The part's current row hands its
// mark to the row before it; an earlier row shifts every later balance back by its effect. A shift
// that leaves a balance below zero needs the consent, as an edit's does.
Outcome deletePosting(data::Connection& conn, const HeldPosting& held,
                      const ledger::NegativeConsent& negative = {});

// ---------------------------------------------------------------- effect shown before writing

struct Effect {
    int rows = 0;              // rows whose balance moves
    int delta = 0;             // by how much each moves
    std::optional<int> lowest; // lowest resulting balance among them; none when no row moves
    bool latest = false;       // delete: the row is the part's current one
};

// What saving `newQty` would do: rows from the posting on, shifted by the signed change.
Effect editEffect(data::Connection& conn, const HeldPosting& held, int newQty);
// What deleting the posting would do to the rows after it.
Effect deleteEffect(data::Connection& conn, const HeldPosting& held);

} // namespace corrections
