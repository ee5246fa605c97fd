#pragma once

#include <QtGlobal>

namespace data {
class Connection;
}

namespace core {

// Ledger rows that carry their part's current balance (isBalance 'Y') below the part's safety
// stock. A part with several rows counts only through its current one.
inline constexpr char kBelowSafetyCountSql[] =
    "SELECT count(*) as num FROM tb_store a , tb_part b where  b.part_no=a.part_no and "
    "isBalance='Y' and balance<safety_num";

qint64 CountBelowSafety(data::Connection& connection);
// The same question answered at the first such row: is any current balance below safety stock?
bool anyBelowSafety(data::Connection& connection);

} // namespace core
