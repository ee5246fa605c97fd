#include "currency/Rates.h"

#include "core/Numbers.h"
#include "core/SharedRoutines.h"
#include "data/Connection.h"

namespace currency {

using data::Statement;

RateChange SaveRate(data::Connection& conn, const QString& currencyName, double rate,
                    const QString& userId, bool keepLocal) {
    RateChange change;
    // The column holds six decimals; a longer rate would be cut by the server.
    const QString rateText = core::RoundedText(rate, 6);
    data::Transaction transaction(conn);
    // Locks the highest id until commit: two clerks saving at once neither take the same id nor
    // both add the same new currency.
    const int id =
        conn.scalar(Statement(QStringLiteral("select max(id) as maxid from tb_exchg for update")))
            .toInt() +
        1;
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

} // namespace currency
