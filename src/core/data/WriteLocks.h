#pragma once

#include <QString>

namespace data {
class Connection;
}

// Locks that hold on every node of a cluster: each is a write to a row, so two units of work
// that take the same lock on two nodes always conflict and one of them is retried. A locking
// read (select … for update) would hold only on the node that ran it.
namespace core {

// Takes the part's lock for the rest of the open transaction: every unit of work that reads a
// part's balance to change its rows takes it first. False when the part is not registered.
bool lockPart(data::Connection& conn, const QString& partNo);

// Serialises the writes of one kind (exchange rates, users) for the rest of the open
// transaction.
inline constexpr char kRatesLock[] = "tb_exchg";
inline constexpr char kUsersLock[] = "tb_user";
void lockWrites(data::Connection& conn, const char* name);

} // namespace core
