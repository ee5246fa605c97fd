#include "ledger/Posting.h"

#include "base/Numbers.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Recordset.h"
#include "data/UnitOfWork.h"
#include "data/WriteLocks.h"
#include "session/SharedRoutines.h"

namespace ledger {

using data::Statement;

bool isProxyUser(const QString& userId) {
    return userId.compare(QLatin1String(kProxyUserId), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------- texts

QString cutReason(const QString& reason) {
    return core::leftChars(reason.trimmed(), kReasonLength);
}

// ---------------------------------------------------------------- reads

std::optional<PartInfo> findPart(data::Connection& conn, const QString& partNo) {
    data::Recordset rs = conn.query(Statement::of(
        QStringLiteral("select part_no,part_name from tb_part where part_no=?"), partNo));
    if (rs.recordCount() != 1)
        return std::nullopt;
    return PartInfo{rs.text(QStringLiteral("part_no")), rs.text(QStringLiteral("part_name"))};
}

bool partExists(data::Connection& conn, const QString& partNo) {
    return conn
               .scalar(Statement::of(
                   QStringLiteral("select count(*) as num from tb_part where part_no=?"), partNo))
               .toLongLong() > 0;
}

QStringList partNumbers(data::Connection& conn) {
    data::Recordset rs = conn.query(Statement(QStringLiteral("select part_no from tb_part ")));
    rs.setSort({{QStringLiteral("part_no"), false}});
    QStringList numbers;
    numbers.reserve(rs.recordCount());
    for (int row = 0; row < rs.recordCount(); ++row)
        numbers << rs.displayText(row, 0);
    return numbers;
}

QStringList partNumbersStartingWith(data::Connection& conn, const QString& text) {
    QStringList all = partNumbers(conn);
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

int currentBalance(data::Connection& conn, const QString& partNo) {
    const qint64 count =
        conn.scalar(Statement::of(QStringLiteral("select count(*) as num from tb_store "
                                                 "where part_no=? and isBalance='Y' "),
                                  partNo))
            .toLongLong();
    if (count == 0)
        return 0;
    return conn
        .scalar(Statement::of(
            QStringLiteral("select balance from tb_store where part_no=? and isBalance='Y' "),
            partNo))
        .toInt();
}

QVariant GetAverageInPrice(data::Connection& conn, const QString& partNo) {
    // The running sums hold what a sum over the part's stock-in rows would give, kept by the
    // ledger's triggers: one row however long the part's history.
    data::Recordset rs = conn.query(Statement::of(
        QStringLiteral("select in_money/in_qty c from tb_part_in_sums where part_no=?"), partNo));
    if (rs.recordCount() != 1)
        return 0;
    const QVariant average = rs.field(QStringLiteral("c"));
    // Quantities that sum to 0 leave no average (the division gives null).
    if (average.isNull())
        return 0;
    return core::roundedText(average.toString(), 2);
}

core::Money averageInPrice(data::Connection& conn, const QString& partNo) {
    const QVariant average = GetAverageInPrice(conn, partNo);
    if (average.typeId() != QMetaType::QString)
        return {};
    return core::Money::parse(average.toString(), 2).value_or(core::Money());
}

std::optional<int> latestStockOutQty(data::Connection& conn, const QString& partNo,
                                     const QString& staff) {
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

QStringList proxyStaffIds(data::Connection& conn) {
    data::Recordset users =
        conn.query(Statement(QStringLiteral("select user_id,user_name,role from v_active_user")));
    QStringList ids;
    for (users.moveFirst(); !users.eof(); users.moveNext()) {
        const QVariant role = users.field(QStringLiteral("role"));
        const int level = role.isNull() ? 3 : role.toInt();
        const QString userId = users.text(QStringLiteral("user_id"));
        if ((level == 2 || level == 3) && !isProxyUser(userId))
            ids << userId;
    }
    return ids;
}

data::Recordset belowSafetyList(data::Connection& conn) {
    return conn.query(Statement(QString::fromLatin1(kBelowSafetyListSql)));
}

// ---------------------------------------------------------------- posting

bool NegativeConsent::given() const {
    return confirmed && core::canConfirmNegativeBalance(role);
}

bool needsNegativeConsent(int delta, int lowest) {
    return delta < 0 && lowest < 0;
}

namespace {

int signedEffect(Action action, core::Quantity quantity) {
    return action == Action::StockOut ? -quantity.units() : quantity.units();
}

// Adjustments are signed; the other movements have a size above 0.
bool quantityAllowed(Action action, core::Quantity quantity) {
    return action == Action::Adjust ? quantity.units() != 0 : quantity.units() > 0;
}

struct LockedPart {
    QString partNo;  // as registered
    qint64 rows = 0; // ledger rows
    int balance = 0; // on the row marked current; 0 without one
};

// The part with its master row locked: every posting of the part waits here until the one before
// it has committed. Its number as registered, its ledger rows and its current balance come in
// one trip. Nothing when the part is not registered.
std::optional<LockedPart> lockRegisteredPart(data::Connection& conn, const QString& typedPartNo) {
    if (!core::lockPart(conn, typedPartNo))
        return std::nullopt;
    data::Recordset rs = conn.query(Statement::of(
        QStringLiteral("select p.part_no,"
                       " (select count(*) from tb_store s where s.part_no=p.part_no) as num,"
                       " (select balance from tb_store s where s.part_no=p.part_no"
                       " and s.isBalance='Y' limit 1) as balance"
                       " from tb_part p where p.part_no=?"),
        typedPartNo));
    if (rs.isEmpty())
        return std::nullopt;
    rs.moveFirst();
    return LockedPart{rs.text(QStringLiteral("part_no")),
                      rs.field(QStringLiteral("num")).toLongLong(),
                      rs.field(QStringLiteral("balance")).toInt()};
}

// ori_price keeps four decimals, ori_bz_rate six (twelve digits before the point), the money
// columns two.
constexpr int kPriceDecimals = 4;
constexpr int kRateDecimals = 6;
constexpr int kRateWholeDigits = 12;

struct Valued {
    core::Money price;
    std::optional<core::Money> amount; // nothing when too large to count
};

// Stock-out, return and adjustment are valued at the average stock-in price, rounded to cents
// first; the amount is that price times the stored quantity, counted exactly.
Valued valuedAtAverage(data::Connection& conn, const QString& partNo, core::Quantity quantity) {
    const core::Money price = averageInPrice(conn, partNo);
    return {price, price.times(quantity)};
}

// The return limit, read under the part's lock so that a stock-out or a correction committed
// meanwhile counts: at most the quantity of the staff's latest stock-out of the part.
std::optional<PostResult::Outcome> refuseReturn(data::Connection& conn, const Posting& posting,
                                                const QString& partNo, PostResult& result) {
    const QString staff = posting.returnFor.value_or(posting.userId);
    const std::optional<int> lastOut = latestStockOutQty(conn, partNo, staff);
    if (!lastOut)
        return PostResult::Outcome::NoStockOut;
    result.lastStockOut = *lastOut;
    if (posting.quantity.units() > *lastOut)
        return PostResult::Outcome::ExceedsLastStockOut;
    return std::nullopt;
}

// The amounts of the new row, each as its column keeps it; false when one would not fit.
bool takeAmounts(data::Connection& conn, const Posting& posting, const QString& partNo,
                 PostResult& result, core::Money& price, core::Money& rate) {
    if (posting.action == Action::StockIn) {
        const std::optional<core::Money> roundedPrice = posting.price.rounded(kPriceDecimals);
        const std::optional<core::Money> roundedRate = posting.rate.rounded(kRateDecimals);
        const std::optional<core::Money> localPrice = posting.localPrice.rounded(2);
        const std::optional<core::Money> localMoney = posting.localMoney.rounded(2);
        if (!roundedPrice || !roundedRate || !localPrice || !localMoney)
            return false;
        price = *roundedPrice;
        rate = *roundedRate;
        result.localPrice = *localPrice;
        result.localMoney = *localMoney;
        return price.fitsMoney() && rate.fitsWholeDigits(kRateWholeDigits) &&
               result.localPrice.fitsMoney() && result.localMoney.fitsMoney();
    }
    const Valued valued = valuedAtAverage(conn, partNo, posting.quantity);
    if (!valued.amount)
        return false;
    result.localPrice = valued.price;
    result.localMoney = *valued.amount;
    return result.localPrice.fitsMoney() && result.localMoney.fitsMoney();
}

PostResult postInTransaction(data::Connection& conn, const Posting& posting) {
    PostResult result;
    // A quantity of 0 (a typed 0.4 is stored as 0) would be a movement of nothing.
    if (!quantityAllowed(posting.action, posting.quantity)) {
        result.outcome = PostResult::Outcome::NoQuantity;
        return result;
    }
    result.quantity = posting.quantity;

    // Row locks only, no gap locks: the part lock already serialises postings of one part, and
    // postings of different parts must not wait for each other.
    data::Transaction transaction(conn, data::Transaction::Isolation::ReadCommitted);
    // The ledger keeps the number as registered, whatever case or trailing blanks were typed.
    const std::optional<LockedPart> locked = lockRegisteredPart(conn, posting.partNo);
    if (!locked) {
        result.outcome = PostResult::Outcome::PartMissing;
        return result;
    }
    const QString& partNo = locked->partNo;
    result.partNo = partNo;
    const qint64 rows = locked->rows;
    // The shown balance may be stale: another clerk may have posted since the part was chosen.
    result.balanceBefore = locked->balance;
    if (posting.action == Action::Return) {
        if (const auto refusal = refuseReturn(conn, posting, partNo, result)) {
            result.outcome = *refusal;
            return result;
        }
    }
    if (posting.action == Action::StockOut && posting.quantity.units() > result.balanceBefore) {
        result.outcome = PostResult::Outcome::ExceedsStock;
        return result;
    }
    const int effect = signedEffect(posting.action, posting.quantity);
    const int balance = result.balanceBefore + effect;
    if (!core::Quantity::of(balance)) {
        result.outcome = PostResult::Outcome::BalanceOutOfRange;
        return result;
    }
    if (needsNegativeConsent(effect, balance) && !posting.negative.given()) {
        result.outcome = PostResult::Outcome::WouldGoNegative;
        result.lowestBalance = balance;
        return result;
    }
    result.balance = balance;

    // Every amount is taken and checked before the first write: a refusal leaves the ledger as it
    // was, and the server never meets a value its column cannot hold.
    core::Money price;
    core::Money rate;
    if (!takeAmounts(conn, posting, partNo, result, price, rate)) {
        result.outcome = PostResult::Outcome::MoneyOutOfRange;
        return result;
    }

    if (rows > 0) {
        const QString unmark =
            posting.action == Action::Return
                ? QStringLiteral("update tb_store set isbalance='N' where part_no=? "
                                 "and isBalance='Y' ")
                : QStringLiteral("update tb_store set isBalance='N' where part_no=? "
                                 "and isBalance='Y' ");
        conn.execute(Statement::of(unmark, partNo));
    }

    const QString stamp = core::NowStamp();
    const QString& user = posting.userId;
    const int quantity = posting.quantity.units();
    // Amounts are bound as their exact decimal text.
    const QString localPrice = result.localPrice.text();
    const QString localMoney = result.localMoney.text();

    switch (posting.action) {
    case Action::StockIn:
        conn.execute(
            Statement(QStringLiteral(
                          "insert into tb_store (part_no,t_date,staff,actions,min_qty,menu,balance,"
                          "filler,fill_date,isbalance, ori_bz,ori_price,ori_bz_rate,local_price,"
                          "local_money) values(?,?,?,1,?,?,?,?,?,'Y' ,?,?,?,?,?  )"),
                      {partNo, stamp, user, quantity, posting.reference, balance, user, stamp,
                       posting.currency, price.text(), rate.text(), localPrice, localMoney}));
        break;
    case Action::StockOut:
    case Action::Return:
        conn.execute(
            Statement(QStringLiteral(
                          "insert into tb_store (part_no,t_date,staff,actions,min_qty,menu,balance,"
                          "filler,fill_date,isbalance,local_price,local_money) "
                          "values(?,?,?,%1,?,?,?,?,?,'Y',?,?)")
                          .arg(static_cast<int>(posting.action)),
                      {partNo, stamp, user, quantity, posting.reference, balance, user, stamp,
                       localPrice, localMoney}));
        break;
    case Action::Adjust:
        conn.execute(Statement(
            QStringLiteral("insert into tb_store (part_no,t_date,staff,actions,min_qty,balance,"
                           "filler,fill_date,isbalance,aj_rsn,local_price,local_money) "
                           "values(?,?,?,4,?,?,?,?,'Y',?,?,?)"),
            {partNo, stamp, user, quantity, balance, user, stamp, cutReason(posting.reason),
             localPrice, localMoney}));
        break;
    }
    transaction.commit();
    return result;
}

} // namespace

PostResult postMovement(data::Connection& conn, const Posting& posting) {
    return data::runUnitOfWork(conn, [&] { return postInTransaction(conn, posting); });
}

void insertPart(data::Connection& conn, const NewPart& part) {
    data::runInTransaction(conn, [&] {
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
