#pragma once

#include <QString>

namespace data {
class Connection;
}

namespace currency {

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
