#pragma once

#include <QString>

namespace data {
class Connection;
}

namespace core {

// Takes the part's lock for the rest of the open transaction: every unit of work that reads a
// part's balance to change its rows takes it first. False when the part is not registered.
bool LockPart(data::Connection& conn, const QString& partNo);

} // namespace core
