#include "currency/Rates.h"

#include "base/Numbers.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/UnitOfWork.h"
#include "data/WriteLocks.h"
#include "session/SharedRoutines.h"

#include <cmath>

namespace currency {

using data::Statement;

namespace {

// The name the local currency goes by when no row is marked local.
const QString kLocalFallback = QStringLiteral("人民币");

} // namespace

data::Recordset validCurrencies(data::Connection& conn) {
    return conn.query(Statement(
        QStringLiteral("select id,cur_name,rate from tb_exchg where isvalid='Y' order by id asc")));
}

data::Recordset validRates(data::Connection& conn) {
    return conn.query(Statement(QStringLiteral(
        "select id,cur_name,rate,adj_date,isvalid,islocal from tb_exchg where isvalid='Y' ")));
}

bool findLocalCurrency(data::Connection& conn, data::Recordset& rates) {
    const data::Filter local = data::Filter::equals(QStringLiteral("isLocal"), QStringLiteral("Y"));
    rates.setFilter(local);
    if (rates.recordCount() == 1)
        return true;
    rates.clearFilter();
    if (rates.recordCount() == 0)
        return false;
    rates.setFilter(data::Filter::equals(QStringLiteral("cur_name"), kLocalFallback));
    if (rates.recordCount() == 0)
        return false;
    const QVariant id = rates.field(QStringLiteral("id"));
    data::runInTransaction(conn, [&conn, &id] {
        if (conn.execute(Statement::of(QStringLiteral("update tb_exchg set isLocal='Y' where id=?"),
                                       id)) == 0)
            throw data::DbError(QStringLiteral("Row cannot be located for updating. Some values "
                                               "may have been changed since it was last read."));
    });
    // The copy is read again: it shows the row as it is now marked.
    rates = validRates(conn);
    rates.setFilter(local);
    return true;
}

bool StockInAmounts::fitsMoney() const {
    return price.fitsMoney() && total.fitsMoney() && localPrice.fitsMoney() &&
           localTotal.fitsMoney();
}

std::optional<StockInAmounts> convertStockIn(const core::Money& price, core::Quantity quantity,
                                             const core::Money& rate) {
    const std::optional<core::Money> storedPrice = price.rounded(4);
    const std::optional<core::Money> storedRate = rate.rounded(6);
    if (!storedPrice || !storedRate)
        return std::nullopt;
    const std::optional<core::Money> exactTotal = storedPrice->times(quantity);
    const std::optional<core::Money> total = exactTotal ? exactTotal->rounded(2) : std::nullopt;
    if (!total)
        return std::nullopt;
    StockInAmounts amounts;
    amounts.price = *storedPrice;
    amounts.quantity = quantity;
    amounts.rate = *storedRate;
    amounts.total = *total;
    amounts.hasLocal = storedRate->isPositive();
    if (amounts.hasLocal) {
        // The local total is the exact total converted, not the rounded local price times the
        // quantity.
        const std::optional<core::Money> localTotal = exactTotal->dividedBy(*storedRate, 2);
        const std::optional<core::Money> localPrice = storedPrice->dividedBy(*storedRate, 2);
        if (!localTotal || !localPrice)
            return std::nullopt;
        amounts.localTotal = *localTotal;
        amounts.localPrice = *localPrice;
    }
    return amounts;
}

namespace {

RateChange saveRateUnit(data::Connection& conn, const QString& currencyName, double rate,
                        const QString& userId, bool keepLocal) {
    RateChange change;
    // The column holds six decimals; a longer rate would be cut by the server.
    const QString rateText = core::roundedText(rate, 6);
    // Every statement reads what is committed now, once the lock below is held.
    data::Transaction transaction(conn, data::Transaction::Isolation::ReadCommitted);
    // Two clerks saving at once neither take the same id nor both add the same new currency.
    core::lockWrites(conn, core::kRatesLock);
    const int id =
        conn.scalar(Statement(QStringLiteral("select max(id) as maxid from tb_exchg"))).toInt() + 1;
    change.newCurrency =
        conn.scalar(Statement::of(QStringLiteral("select count(*) as num from tb_exchg "
                                                 "where cur_name=?"),
                                  currencyName))
            .toLongLong() == 0;
    if (!change.newCurrency) {
        conn.execute(Statement::of(
            QStringLiteral("update tb_exchg set isvalid='N' where cur_name=?"), currencyName));
        // Rows posted at a rate of 0 (older data) have no local value to compare with.
        change.revalued = conn.execute(Statement::of(
            QStringLiteral(
                "update tb_store set dis_local_money=(ori_price/?-ori_price/ori_bz_rate)* "
                "min_qty where ori_bz=? and ori_bz_rate<>0"),
            rateText, currencyName));
    }
    conn.execute(
        Statement(QStringLiteral("insert into tb_exchg(id,cur_name,rate,adj_date,islocal,isvalid,"
                                 "users) values(?,?,?,?,?,'Y',?)"),
                  {id, currencyName, rateText, core::NowStamp(),
                   keepLocal ? QStringLiteral("Y") : QStringLiteral("N"), userId}));
    transaction.commit();
    change.id = id;
    return change;
}

} // namespace

RateChange saveRate(data::Connection& conn, const QString& currencyName, double rate,
                    const QString& userId, bool keepLocal) {
    return data::runUnitOfWork(
        conn, [&] { return saveRateUnit(conn, currencyName, rate, userId, keepLocal); });
}

} // namespace currency
