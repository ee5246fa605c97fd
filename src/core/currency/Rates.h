#pragma once

#include "data/Recordset.h"

#include <QString>

namespace data {
class Connection;
}

namespace currency {

// The valid currencies with their rates in id order, as the stock-in window lists them.
data::Recordset ValidCurrencies(data::Connection& conn);
// The valid rate rows as the rate window shows and steps through them.
data::Recordset ValidRates(data::Connection& conn);

// Leaves `rates` (the rows of ValidRates) filtered to the local currency, on its row: the row
// marked local, or else the first row named 人民币, which is then marked local in the database
// and in `rates`. False when neither exists: the rate data are broken. Throws DbError.
bool FindLocalCurrency(data::Connection& conn, data::Recordset& rates);

// A stock-in's amounts as the window shows and posts them, each rounded to cents (Round2) and
// computed from the quantity as the ledger stores it (rounded to a whole number).
struct StockInAmounts {
    double price = 0;
    double quantity = 0; // as stored
    double rate = 0;
    double total = 0; // price × quantity, in the currency
    // A rate of 0 or less (older data) has no local value.
    bool hasLocal = false;
    double localPrice = 0; // price ÷ rate
    double localTotal = 0; // price × quantity ÷ rate
};
StockInAmounts ConvertStockIn(double price, double quantity, double rate);

struct RateChange {
    bool newCurrency = false; // no row of this name existed
    int id = 0;               // id of the new valid row
    long long revalued = 0;   // stock rows whose exchange difference was recomputed
};

// Saves a rate as one transaction: a new currency gets one valid row; a known one has its earlier
// rows made history, its stock rows revalued at the new rate and one new valid row. The new row is
// local when `keepLocal` says the currency is the local one. Throws data::DbError (nothing
// applied).
RateChange SaveRate(data::Connection& conn, const QString& currencyName, double rate,
                    const QString& userId, bool keepLocal);

} // namespace currency
