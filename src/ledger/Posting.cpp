/*
 * Records stock movements and answers the part and stock questions that the posting windows ask,
 * all through one data::Connection. The stock ledger keeps a running balance: each tb_store row
 * carries the balance after it, and the part's newest row is marked isBalance='Y'. postMovement
 * locks the part row, reads that balance, checks the new one, unmarks the old row and inserts the
 * new marked row, then commits. Prices of stock that goes out or is adjusted come from the average
 * stock-in price. Quantities and balances must fit in 16 bits.
 */
#include "ledger/Posting.h"

#include "core/Numbers.h"
#include "core/SharedRoutines.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Recordset.h"
#include "data/UnitOfWork.h"

namespace ledger {

using data::Statement;

// Case-insensitive, so any capitalisation of kProxyUserId counts as the proxy user.
bool IsProxyUser(const QString& userId) {
    return userId.compare(QLatin1String(kProxyUserId), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------- texts

QString CutReason(const QString& reason) {
    // A 130-unit reason with an emoji in units 99 and 100 keeps 99 units: left(100) ends on the
    // emoji's high surrogate, which the next step drops.
    QString cut = reason.trimmed().left(100);
    // Never keep half of a character that needs two UTF-16 units.
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

// ---------------------------------------------------------------- reads

std::optional<PartInfo> FindPart(data::Connection& conn, const QString& partNo) {
    data::Recordset rs = conn.query(Statement::of(
        QStringLiteral("select part_no,part_name from tb_part where part_no=?"), partNo));
    // Exactly one row is required, so a missing number gives nullopt.
    if (rs.recordCount() != 1)
        return std::nullopt;
    return PartInfo{rs.text(QStringLiteral("part_no")), rs.text(QStringLiteral("part_name"))};
}

bool PartExists(data::Connection& conn, const QString& partNo) {
    return conn
               .scalar(Statement::of(
                   QStringLiteral("select count(*) as num from tb_part where part_no=?"), partNo))
               .toLongLong() > 0;
}

QStringList PartNumbers(data::Connection& conn) {
    // The sort is applied in the recordset rather than in SQL, and column 0 (part_no) is read as
    // display text.
    data::Recordset rs = conn.query(Statement(QStringLiteral("select part_no from tb_part ")));
    rs.setSort({{QStringLiteral("part_no"), false}});
    QStringList numbers;
    numbers.reserve(rs.recordCount());
    for (int row = 0; row < rs.recordCount(); ++row)
        numbers << rs.displayText(row, 0);
    return numbers;
}

QStringList PartNumbersStartingWith(data::Connection& conn, const QString& text) {
    const QStringList all = PartNumbers(conn);
    // Apostrophes and commas never were a usable prefix: they list every part.
    if (text.trimmed().isEmpty() || text.contains(QLatin1Char('\'')) ||
        text.contains(QLatin1Char(',')))
        return all;
    QStringList matching;
    for (const QString& partNo : all) {
        if (partNo.startsWith(text, Qt::CaseInsensitive))
            matching << partNo;
    }
    return matching;
}

int CurrentBalance(data::Connection& conn, const QString& partNo) {
    const qint64 count =
        conn.scalar(Statement::of(QStringLiteral("select count(*) as num from tb_store "
                                                 "where part_no=? and isBalance='Y' "),
                                  partNo))
            .toLongLong();
    // The count lets a part with no marked row return 0 before balance is read.
    if (count == 0)
        return 0;
    return conn
        .scalar(Statement::of(
            QStringLiteral("select balance from tb_store where part_no=? and isBalance='Y' "),
            partNo))
        .toInt();
}

// Weighted average price of stock-in rows (actions=1): total local money over total quantity. For
// example, 100.00 for 4 plus 50.00 for 1 gives 150/5 = 30. Returns the integer 0 when no such row
// exists or the average is null, and otherwise the text rounded to 2 places. postMovement tells
// the two apart by type.
QVariant GetAverageInPrice(data::Connection& conn, const QString& partNo) {
    data::Recordset rs = conn.query(Statement::of(
        QStringLiteral("select sum(local_money)/sum(min_qty) c from tb_store where part_no=? and "
                       "actions=1 group by part_no"),
        partNo));
    if (rs.recordCount() != 1)
        return 0;
    const QVariant average = rs.field(QStringLiteral("c"));
    // Quantities that sum to 0 leave no average (the division gives null).
    if (average.isNull())
        return 0;
    return core::RoundedText(average.toString(), 2);
}

std::optional<int> LatestStockOutQty(data::Connection& conn, const QString& partNo,
                                     const QString& staff) {
    // Quantity of this staff member's newest stock-out (actions=2) of the part: the count rules
    // out having none, max(t_date) finds the newest time, and the row at that time gives min_qty.
    const qint64 count =
        conn.scalar(Statement::of(
                        QStringLiteral("select count(*) as num from tb_store where actions=2 and "
                                       "part_no=? and staff=?"),
                        partNo, staff))
            .toLongLong();
    if (count == 0)
        return std::nullopt;
    const QVariant latest = conn.scalar(Statement::of(
        QStringLiteral("select max(t_date) as tdate from tb_store where actions=2 and "
                       "part_no=? and staff=?"),
        partNo, staff));
    data::Recordset rs = conn.query(Statement::of(
        QStringLiteral(
            "select min_qty from tb_store where part_no=? and staff=? and t_date=? and actions=2"),
        partNo, staff, latest.toDateTime()));
    if (rs.isEmpty())
        return std::nullopt;
    return rs.field(QStringLiteral("min_qty")).toInt();
}

QStringList ProxyStaffIds(data::Connection& conn) {
    data::Recordset users = conn.query(
        Statement(QStringLiteral("select user_id,user_name,role from tb_user where status='Y' ")));
    QStringList ids;
    for (users.moveFirst(); !users.eof(); users.moveNext()) {
        const QVariant role = users.field(QStringLiteral("role"));
        // A user with no role counts as level 3; levels 2 and 3 are listed, except the proxy user.
        const int level = role.isNull() ? 3 : role.toInt();
        const QString userId = users.text(QStringLiteral("user_id"));
        if ((level == 2 || level == 3) && !IsProxyUser(userId))
            ids << userId;
    }
    return ids;
}

data::Recordset BelowSafetyList(data::Connection& conn) {
    return conn.query(Statement(QString::fromLatin1(kBelowSafetyListSql)));
}

// ---------------------------------------------------------------- posting

namespace {

int signedEffect(Action action, short quantity) {
    // Only stock-out subtracts; returns and adjustments add the quantity as stored, so an
    // adjustment lowers the balance only through a negative quantity.
    return action == Action::StockOut ? -quantity : quantity;
}

PostResult postMovement(data::Connection& conn, const Posting& posting) {
    PostResult result;
    // A quantity that does not fit in 16 bits, e.g. 40000, stops here before any statement runs.
    const std::optional<short> quantity = core::ToInt16(posting.quantity);
    if (!quantity) {
        result.outcome = PostResult::Outcome::QuantityOutOfRange;
        return result;
    }
    result.quantity = *quantity;

    // Row locks only, no gap locks: the part lock already serialises postings of one part, and
    // postings of different parts must not wait for each other.
    conn.execute(Statement(QStringLiteral("set transaction isolation level read committed")));
    // The isolation level is set before the transaction starts because it governs the transaction
    // that begins next.
    data::Transaction transaction(conn);
    // Every posting of this part waits here until the one before it has committed.
    if (conn.query(Statement::of(
                       QStringLiteral("select part_no from tb_part where part_no=? for update"),
                       posting.partNo))
            .isEmpty()) {
        // This return and the later early ones leave without reaching commit.
        result.outcome = PostResult::Outcome::PartMissing;
        return result;
    }
    // No rows at all means the first posting of the part: the balance starts at 0 and there is no
    // marked row to clear.
    const qint64 rows =
        conn.scalar(Statement::of(QStringLiteral("select count(*) as num from tb_store "
                                                 "where part_no=?"),
                                  posting.partNo))
            .toLongLong();
    // The shown balance may be stale: another clerk may have posted since the part was chosen.
    result.balanceBefore = rows > 0 ? CurrentBalance(conn, posting.partNo) : 0;
    // With a balance of 5, a stock-out of 6 gives ExceedsStock; the balance is read under the
    // lock, so it is current.
    if (posting.action == Action::StockOut && posting.quantity > result.balanceBefore) {
        result.outcome = PostResult::Outcome::ExceedsStock;
        return result;
    }
    // The chain stays exact: the new balance adds the stored quantity, not the typed one.
    const int balance = result.balanceBefore + signedEffect(posting.action, *quantity);
    // A balance of 32760 plus a stock-in of 10 gives 32770, which does not fit a short, so the
    // result is BalanceOutOfRange.
    if (!core::ToInt16(balance)) {
        result.outcome = PostResult::Outcome::BalanceOutOfRange;
        return result;
    }
    result.balance = balance;

    // The old marked row is cleared before the new row is inserted with 'Y', so the part keeps the
    // single marked row that CurrentBalance reads.
    if (rows > 0) {
        const QString unmark =
            posting.action == Action::Return
                ? QStringLiteral("update tb_store set isbalance='N' where part_no=? "
                                 "and isBalance='Y' ")
                : QStringLiteral("update tb_store set isBalance='N' where part_no=? "
                                 "and isBalance='Y' ");
        conn.execute(Statement::of(unmark, posting.partNo));
    }

    if (posting.action == Action::StockIn) {
        result.localPrice = core::RoundedText(posting.localPrice, 2);
        result.localMoney = core::RoundedText(posting.localMoney, 2);
    } else {
        const QVariant average = GetAverageInPrice(conn, posting.partNo);
        // A text average is parsed, and the integer 0 for no average gives price 0. For example,
        // an average of "12.50" and a quantity of 3 give money 37.5, rounded to 2 places.
        const float price =
            average.typeId() == QMetaType::QString ? average.toString().toFloat() : 0.0f;
        result.localPrice = core::NumberText(price);
        result.localMoney =
            price == 0.0f ? QStringLiteral("0")
                          : core::RoundedText(static_cast<double>(price) * posting.quantity, 2);
    }
    // One stamp serves as both t_date and fill_date, and the posting user is both staff and
    // filler.
    const QString stamp = core::NowStamp();
    const QString& user = posting.userId;

    switch (posting.action) {
    case Action::StockIn:
        // Stock-in alone stores the currency, the price rounded to 4 places and the rate rounded
        // to 6.
        conn.execute(
            Statement(QStringLiteral(
                          "insert into tb_store (part_no,t_date,staff,actions,min_qty,menu,balance,"
                          "filler,fill_date,isbalance, ori_bz,ori_price,ori_bz_rate,local_price,"
                          "local_money) values(?,?,?,1,?,?,?,?,?,'Y' ,?,?,?,?,?  )"),
                      {posting.partNo, stamp, user, int(*quantity), posting.reference, balance,
                       user, stamp, posting.currency, core::RoundedText(posting.price, 4),
                       core::RoundedText(posting.rate, 6), result.localPrice, result.localMoney}));
        break;
    case Action::StockOut:
    case Action::Return:
        // The action's own enum value becomes the actions code in the SQL text; these rows carry
        // the average-based prices and no currency.
        conn.execute(
            Statement(QStringLiteral(
                          "insert into tb_store (part_no,t_date,staff,actions,min_qty,menu,balance,"
                          "filler,fill_date,isbalance,local_price,local_money) "
                          "values(?,?,?,%1,?,?,?,?,?,'Y',?,?)")
                          .arg(static_cast<int>(posting.action)),
                      {posting.partNo, stamp, user, int(*quantity), posting.reference, balance,
                       user, stamp, result.localPrice, result.localMoney}));
        break;
    case Action::Adjust:
        // Adjustments store no reference (menu) and keep the reason cut to 100 units.
        conn.execute(Statement(
            QStringLiteral("insert into tb_store (part_no,t_date,staff,actions,min_qty,balance,"
                           "filler,fill_date,isbalance,aj_rsn,local_price,local_money) "
                           "values(?,?,?,4,?,?,?,?,'Y',?,?,?)"),
            {posting.partNo, stamp, user, int(*quantity), balance, user, stamp,
             CutReason(posting.reason), result.localPrice, result.localMoney}));
        break;
    }
    transaction.commit();
    return result;
}

} // namespace

PostResult PostMovement(data::Connection& conn, const Posting& posting) {
    // The whole posting, from the lock to the commit, runs inside the unit of work.
    return data::runUnitOfWork(conn, [&] { return postMovement(conn, posting); });
}

void InsertPart(data::Connection& conn, const NewPart& part) {
    data::runInTransaction(conn, [&] {
        // New parts start with status 'Y', stamped now, with the user as filler.
        conn.execute(Statement(
            QStringLiteral(
                "       insert into tb_part (part_no,part_name,part_desc,goods_model,mk_name,"
                "            safety_num,location,status,indate,filler) "
                " values(?,?,?,?,?,?,?,'Y',?,?)"),
            {part.partNo, part.partName, part.partDesc, part.goodsModel, part.makerName,
             part.safetyNum, part.location, core::NowStamp(), part.userId}));
    });
}

} // namespace ledger
