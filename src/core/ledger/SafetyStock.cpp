#include "ledger/SafetyStock.h"

#include "data/Connection.h"

namespace core {

qint64 CountBelowSafety(data::Connection& connection) {
    return connection.scalar(data::Statement(QString::fromLatin1(kBelowSafetyCountSql)))
        .toLongLong();
}

bool anyBelowSafety(data::Connection& connection) {
    // Stops at the first current balance below its safety stock instead of counting them all.
    return connection
               .scalar(data::Statement(QStringLiteral(
                   "select exists(select 1 FROM tb_store a , tb_part b where  b.part_no=a.part_no "
                   "and isBalance='Y' and balance<safety_num) as num")))
               .toLongLong() >= 1;
}

} // namespace core
