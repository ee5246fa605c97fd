#pragma once

#include "base/Money.h"
#include "base/Quantity.h"
#include "data/Recordset.h"
#include "session/Role.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace data {
class Connection;
}

namespace ledger {

// tb_store.actions
enum class Action : short { StockIn = 1, StockOut = 2, Return = 3, Adjust = 4 };

// The account that records postings on behalf of the clerks.
inline constexpr char kProxyUserId[] = "dkitmuzxw";
bool isProxyUser(const QString& userId);

// ---------------------------------------------------------------- texts

// An adjustment's reason as stored: trimmed, at most kReasonLength characters.
inline constexpr int kReasonLength = 100;
QString cutReason(const QString& reason);

// ---------------------------------------------------------------- reads

struct PartInfo {
    QString partNo;
    QString partName;
};

// Exact lookup of a part number; found only when exactly one row matches.
std::optional<PartInfo> findPart(data::Connection& conn, const QString& partNo);
// Whether the part is registered (the count every save starts with).
bool partExists(data::Connection& conn, const QString& partNo);
// Every part number in ascending order (the lookup list).
QStringList partNumbers(data::Connection& conn);
// The lookup list for typed text: the part numbers that begin with it (letter case ignored, % and
// _ plain characters); empty text, an apostrophe or a comma lists every part.
QStringList partNumbersStartingWith(data::Connection& conn, const QString& text);
// The balance of the part's current row; 0 when it has none.
int currentBalance(data::Connection& conn, const QString& partNo);
// Average stock-in price as text with at most two decimals, or the integer 0 when the part has
// no stock-in or its stock-in quantities sum to 0.
QVariant GetAverageInPrice(data::Connection& conn, const QString& partNo);
// The same average as an amount in cents: sum(local_money) / sum(min_qty) of the part's stock-in
// rows, rounded; 0 when there is none. Stock-out, return and adjustment are valued at it.
core::Money averageInPrice(data::Connection& conn, const QString& partNo);
// Quantity of the staff member's latest stock-out of the part; nothing when there is none. Two
// stock-outs in the same minute share their time: the first the server returns counts.
std::optional<int> latestStockOutQty(data::Connection& conn, const QString& partNo,
                                     const QString& staff);
// The users the proxy account may record for, in the order the user table returns them: active
// Managers and Normal users (no role counts as Normal), never the proxy account itself.
QStringList proxyStaffIds(data::Connection& conn);
// The current ledger rows whose balance is below their part's safety stock, with the part's
// name and safety stock: the printed warning list, by part number.
inline constexpr char kBelowSafetyListSql[] =
    "        SELECT a.Part_No, b.Part_Name, b.Safety_Num , a.Balance,  isbalance , "
    "a.Fill_Date,a.staff"
    "  FROM tb_store a, tb_part b"
    "  Where b.part_no = a.part_no And a.isBalance = 'Y' And a.balance < b.safety_num"
    " order by a.Part_No";
data::Recordset belowSafetyList(data::Connection& conn);

// ---------------------------------------------------------------- posting

// A save that lowers balances of a part and leaves one of them below zero goes through only with
// the user's consent, and only a role that may give it (core::canConfirmNegativeBalance) counts.
struct NegativeConsent {
    bool confirmed = false; // the user answered the question with Yes
    core::Role role = core::Role::Normal;
    bool given() const;
};

// Whether a save that moves balances by `delta` (the lowest of them becoming `lowest`) needs the
// consent: it lowers them and leaves one below zero.
bool needsNegativeConsent(int delta, int lowest);

struct Posting {
    Action action = Action::StockIn;
    QString partNo;
    core::Quantity quantity; // as stored, signed for adjustments
    QString userId;          // staff and filler
    QString reference;       // menu; not written by adjustments
    QString reason;          // aj_rsn, adjustments only (cut to 100 characters here)
    // Returns only: the staff whose latest stock-out bounds the return (the proxy account returns
    // for the user it chose); the posting's user when not given.
    std::optional<QString> returnFor;
    NegativeConsent negative;
    // Stock-in only: the values the window shows, rounded here to their columns' decimals.
    QString currency;
    core::Money price;
    core::Money rate;
    core::Money localPrice;
    core::Money localMoney;
};

struct PostResult {
    enum class Outcome {
        Posted,
        PartMissing,
        // The quantity is 0 (or, but for adjustments, below 0): no movement.
        NoQuantity,
        ExceedsStock,
        // A return whose staff never took the part out.
        NoStockOut,
        // A return above the quantity of its staff's latest stock-out of the part.
        ExceedsLastStockOut,
        BalanceOutOfRange,
        // The posting lowers the balance below zero (`lowestBalance`) and has no consent that
        // counts: the window asks a user who may give it, and tells any other that he may not.
        WouldGoNegative,
        // An amount to be written (price, money, rate) would not fit its column or the money
        // limit of 1e13, such as a large quantity valued at a large average price.
        MoneyOutOfRange
    };
    Outcome outcome = Outcome::Posted;
    QString partNo;          // as registered, the spelling every row of the part carries
    int balanceBefore = 0;   // the part's balance read under its lock
    int balance = 0;         // the new row's balance when posted
    int lastStockOut = 0;    // return: the latest stock-out's quantity, read under the lock
    int lowestBalance = 0;   // WouldGoNegative: the balance the posting would leave
    core::Quantity quantity; // min_qty written
    core::Money localPrice;  // as written
    core::Money localMoney;
};

// One posting as one transaction: locks the part's master row, reads its current balance (and,
// for a return, the staff's latest stock-out) under that lock, refuses what they do not allow
// (a balance below zero without the consent that counts), takes the average price (stock-out,
// return, adjustment) and refuses amounts that would not fit their columns, then un-marks the
// current row, takes the time stamp and inserts the new current row. A refusal writes nothing.
// A database error rolls everything back and is thrown as data::DbError.
PostResult postMovement(data::Connection& conn, const Posting& posting);

// Registers a part; the texts are stored as given.
struct NewPart {
    QString partNo, partName, partDesc, goodsModel, makerName, location;
    int safetyNum = 0;
    QString userId;
};
void insertPart(data::Connection& conn, const NewPart& part);

} // namespace ledger
