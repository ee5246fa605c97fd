#include "data/WriteLocks.h"

#include "data/Connection.h"

namespace core {

bool lockPart(data::Connection& conn, const QString& partNo) {
    return conn.execute(data::Statement::of(
               QStringLiteral("update tb_part set lock_ver=lock_ver+1 where part_no=?"), partNo)) ==
           1;
}

void lockWrites(data::Connection& conn, const char* name) {
    // The row appears with the first lock taken, so no seed row is needed.
    conn.execute(data::Statement::of(
        QStringLiteral("insert into tb_write_lock (lock_name, lock_ver) values (?, 1)"
                       " on duplicate key update lock_ver=lock_ver+1"),
        QString::fromLatin1(name)));
}

} // namespace core
