#include "currency/Rates.h"

#include "base/Numbers.h"
#include "data/Connection.h"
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

data::Recordset ValidCurrencies(data::Connection& conn) {
    return conn.query(Statement(
        QStringLiteral("select id,cur_name,rate from tb_exchg where isvalid='Y' order by id asc")));
}

data::Recordset ValidRates(data::Connection& conn) {
    return conn.query(Statement(QStringLiteral(
        "select id,cur_name,rate,adj_date,isvalid,islocal from tb_exchg where isvalid='Y' ")));
}

bool FindLocalCurrency(data::Connection& conn, data::Recordset& rates) {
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
    rates.setUpdateTarget(&conn, QStringLiteral("tb_exchg"), {QStringLiteral("id")});
    rates.setField(QStringLiteral("isLocal"), QStringLiteral("Y"));
    data::runInTransaction(conn, [&rates] { rates.update(); });
    // The caller's copy only reads from here on.
    rates.setUpdateTarget(nullptr, {}, {});
    rates.setFilter(local);
    return true;
}

StockInAmounts ConvertStockIn(double price, double quantity, double rate) {
    StockInAmounts amounts;
    amounts.price = price;
    // Money follows the quantity the ledger stores (2.5 is stored as 2), never the typed one.
    amounts.quantity = std::nearbyint(quantity);
    amounts.rate = rate;
    amounts.total = core::Round2(price * amounts.quantity);
    amounts.hasLocal = rate > 0;
    if (amounts.hasLocal) {
        amounts.localTotal = core::Round2(price * amounts.quantity / rate);
        amounts.localPrice = core::Round2(price / rate);
    }
    return amounts;
}

namespace {

RateChange saveRateUnit(data::Connection& conn, const QString& currencyName, double rate,
                        const QString& userId, bool keepLocal) {
    RateChange change;
    // The column holds six decimals; a longer rate would be cut by the server.
    const QString rateText = core::RoundedText(rate, 6);
    // Every statement reads what is committed now, once the lock below is held.
    data::Transaction transaction(conn, data::Transaction::Isolation::ReadCommitted);
    // Two clerks saving at once neither take the same id nor both add the same new currency.
    core::LockWrites(conn, core::kRatesLock);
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

RateChange SaveRate(data::Connection& conn, const QString& currencyName, double rate,
                    const QString& userId, bool keepLocal) {
    return data::runUnitOfWork(
        conn, [&] { return saveRateUnit(conn, currencyName, rate, userId, keepLocal); });
}

} // namespace currency
