#pragma once

#include "base/Money.h"
#include "base/Quantity.h"
#include "data/Recordset.h"

#include <QString>

namespace data {
class Connection;
}

namespace currency {

// The valid currencies with their rates in id order, as the stock-in window lists them.
data::Recordset validCurrencies(data::Connection& conn);
// The valid rate rows as the rate window shows and steps through them.
data::Recordset validRates(data::Connection& conn);

// Leaves `rates` (the rows of validRates) filtered to the local currency, on its row: the row
// marked local, or else the first row named 人民币, which is then marked local in the database
// and in `rates`. False when neither exists: the rate data are broken. Throws DbError.
bool findLocalCurrency(data::Connection& conn, data::Recordset& rates);

// A stock-in's amounts as the window shows and posts them, counted exactly from the price as
// ori_price keeps it (four decimals), the rate as ori_bz_rate keeps it (six) and the quantity as
// the ledger stores it; each result rounded to cents.
struct StockInAmounts {
    core::Money price;
    core::Quantity quantity;
    core::Money rate;
    core::Money total; // price × quantity, in the currency
    // A rate of 0 or less (older data) has no local value.
    bool hasLocal = false;
    core::Money localPrice; // price ÷ rate
    core::Money localTotal; // price × quantity ÷ rate
    // Whether every amount fits the money columns.
    bool fitsMoney() const;
};
// Nothing when an amount is too large to count.
std::optional<StockInAmounts> convertStockIn(const core::Money& price, core::Quantity quantity,
                                             const core::Money& rate);

struct RateChange {
    bool newCurrency = false; // no row of this name existed
    int id = 0;               // id of the new valid row
    long long revalued = 0;   // stock rows whose exchange difference was recomputed
};

// Saves a rate as one transaction: a new currency gets one valid row; a known one has its earlier
// rows made history, its stock rows revalued at the new rate and one new valid row. The new row is
// local when `keepLocal` says the currency is the local one. Throws data::DbError (nothing
// applied).
RateChange saveRate(data::Connection& conn, const QString& currencyName, double rate,
                    const QString& userId, bool keepLocal);

} // namespace currency
