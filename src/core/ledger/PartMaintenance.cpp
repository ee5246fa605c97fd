/*
 * Reads and rewrites a part's master row in tb_part, turns typed safety stock into the integer its
 * column holds, decides whether a Normal user may still open a part, and archives a part with its
 * ledger. Updates run through data::runInTransaction. Archiving runs through data::runUnitOfWork:
 * inside its own read-committed transaction it takes core::lockPart first, then copies the rows to
 * the archive tables and deletes them. The column lists pair each live table with its archive
 * table by position.
 */
#include "ledger/PartMaintenance.h"

#include "base/Numbers.h"
#include "data/WriteLocks.h"

#include "data/Connection.h"
#include "data/Recordset.h"
#include "data/UnitOfWork.h"
#include "ledger/Posting.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace ledger {

using data::Statement;

namespace {

// The columns of tb_store in their order; tb_store_old has the same ones, then who and when.
constexpr char kStoreColumns[] =
    "id,part_no,t_date,staff,actions,min_qty,menu,balance,filler,fill_date,isbalance,ori_bz,"
    "ori_price,ori_bz_rate,local_price,local_money,aj_rsn,dis_local_money";
// tb_part_old receives these names one for one, so status, indate and filler, which loadPartRecord
// never reads, are archived too.
constexpr char kPartColumns[] =
    "part_no,part_name,part_desc,goods_model,mk_name,safety_num,location,status,indate,filler";

} // namespace

std::optional<PartRecord> loadPartRecord(data::Connection& conn, const QString& partNo) {
    data::Recordset rows = conn.query(
        Statement::of(QStringLiteral("select part_no , part_name, part_desc, goods_model, mk_name, "
                                     "safety_num,location from tb_part where part_no=?"),
                      partNo));
    // Zero rows or several matching rows both give nothing, never a guess at one of them.
    if (rows.recordCount() != 1)
        return std::nullopt;
    rows.moveFirst();
    PartRecord part;
    part.partNo = rows.text(QStringLiteral("part_no"));
    part.partName = rows.text(QStringLiteral("part_name"));
    part.partDesc = rows.text(QStringLiteral("part_desc"));
    part.goodsModel = rows.text(QStringLiteral("goods_model"));
    part.makerName = rows.text(QStringLiteral("mk_name"));
    const QVariant safety = rows.field(QStringLiteral("safety_num"));
    part.safetyNum = safety.isNull() ? QStringLiteral("0") : safety.toString();
    part.location = rows.text(QStringLiteral("location"));
    return part;
}

std::optional<int> safetyStockValue(const QString& text) {
    const std::optional<double> number = core::wholeNumber(text);
    if (!number)
        return std::nullopt;
    // Rounded as the database rounds a number written into an integer column. A stock level
    // below 0 is no safety stock: the key rule never lets one pass either.
    const double rounded = std::round(*number);
    // For example "2.5" rounds to 3, while a value past the int maximum gives nothing instead of
    // overflowing the cast.
    if (rounded < 0 || rounded > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

bool maySelectPartForMaintenance(core::Role role, int days, const QDateTime& now,
                                 const QDate& registered) {
    if (role != core::Role::Normal)
        return true;
    if (!registered.isValid())
        return false;
    // With days 7, a part registered on day D may be opened up to and including 00:00 on day D+7,
    // but not a minute after. A Normal user with no valid registration date is refused.
    return now <= QDateTime(registered.addDays(days), QTime(0, 0));
}

namespace {

bool updatePartRow(data::Connection& conn, const PartRecord& part) {
    const std::optional<int> safety = safetyStockValue(part.safetyNum);
    // The text is checked before the update is sent, so a bad value never reaches the server.
    if (!safety)
        throw std::invalid_argument("safety stock is not a number");
    const qint64 changed = conn.execute(
        Statement(QStringLiteral("update tb_part  set part_name=?,part_desc=?,goods_model=?,"
                                 "mk_name=?,safety_num=?,location=?  where part_no=?"),
                  {part.partName, part.partDesc, part.goodsModel, part.makerName, *safety,
                   part.location, part.partNo}));
    // MariaDB counts only rows whose values changed; an unchanged row still exists.
    return changed > 0 || partExists(conn, part.partNo);
}

ArchiveResult archivePartRows(data::Connection& conn, const QString& partNo, const QString& userId,
                              const QString& stamp) {
    ArchiveResult result;
    // Read committed is enough here, because the part lock below is what keeps postings of this
    // part out.
    data::Transaction transaction(conn, data::Transaction::Isolation::ReadCommitted);
    // Postings and corrections of the part take this lock first: none can run until the part
    // and its rows are gone, and then they find no part.
    if (!core::lockPart(conn, partNo))
        return result;
    const QString partColumns = QString::fromLatin1(kPartColumns);
    const QString storeColumns = QString::fromLatin1(kStoreColumns);
    conn.execute(Statement(QStringLiteral("insert into tb_part_old (%1,deldate,whodelete) "
                                          "select %1,?,? from tb_part where part_no=?")
                               .arg(partColumns),
                           {stamp, userId, partNo}));
    // The insert's affected-row count is the number of ledger rows archived. Ordering by id copies
    // them in ledger order.
    result.ledgerRows = static_cast<int>(
        conn.execute(Statement(QStringLiteral("insert into tb_store_old (%1,deldate,whodelete) "
                                              "select %1,?,? from tb_store where part_no=? "
                                              "order by id")
                                   .arg(storeColumns),
                               {stamp, userId, partNo})));
    // Both copies happen before either delete, and ledger rows go before the master row. A failure
    // part way through leaves everything uncommitted.
    conn.execute(Statement::of(QStringLiteral("delete from tb_store where part_no=?"), partNo));
    conn.execute(Statement::of(QStringLiteral("delete from tb_part where part_no=?"), partNo));
    transaction.commit();
    // The result is marked archived only once the commit has returned. A failed lock returns the
    // default result with archived false.
    result.archived = true;
    return result;
}

} // namespace

bool updatePartRecord(data::Connection& conn, const PartRecord& part) {
    return data::runInTransaction(conn, [&] { return updatePartRow(conn, part); });
}

ArchiveResult archivePart(data::Connection& conn, const QString& partNo, const QString& userId,
                          const QString& stamp) {
    return data::runUnitOfWork(conn, [&] { return archivePartRows(conn, partNo, userId, stamp); });
}

} // namespace ledger
