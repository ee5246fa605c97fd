/*
 * Takes a row lock on the part with SELECT ... FOR UPDATE. The lock holds until the open
 * transaction ends; an empty result gives false.
 */
#include "core/WriteLocks.h"

#include "data/Connection.h"
#include "data/Recordset.h"

namespace core {

bool LockPart(data::Connection& conn, const QString& partNo) {
    return !conn.query(data::Statement::of(
                           QStringLiteral("select part_no from tb_part where part_no=? for update"),
                           partNo))
                .isEmpty();
}

} // namespace core
