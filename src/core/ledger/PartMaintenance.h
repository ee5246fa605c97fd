#pragma once

#include "session/Role.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace data {
class Connection;
}

namespace ledger {

// A part's master data as the maintenance window shows and writes it.
struct PartRecord {
    QString partNo;
    QString partName;
    QString partDesc;
    QString goodsModel;
    QString makerName;
    QString safetyNum; // as text; a part without a value shows 0
    QString location;
};

// The part's row; nothing when not exactly one row matches.
std::optional<PartRecord> loadPartRecord(data::Connection& conn, const QString& partNo);

// Rewrites the master data of the part (never its number). The safety stock must be a number
// the column holds (see safetyStockValue). False when the part no longer exists.
bool updatePartRecord(data::Connection& conn, const PartRecord& part);

// The safety stock a text stands for: the whole text as a number rounded to the nearest
// integer the column holds; nothing for text that is no number ("1.2.3", "-", "abc"), below 0
// or out of range.
std::optional<int> safetyStockValue(const QString& text);

// Whether the user may open a part for maintenance from the catalogue: always, except a Normal
// user (role 3) once the time stamp `now` (to the minute) is later than the start of the day
// `days` days after the registration day.
bool maySelectPartForMaintenance(core::Role role, int days, const QDateTime& now,
                                 const QDate& registered);

struct ArchiveResult {
    bool archived = false; // false: the part was gone already, nothing changed
    int ledgerRows = 0;
};

// Moves the part's row into tb_part_old and all its ledger rows into tb_store_old, stamped with
// `stamp` and `userId`, in one transaction under the part's lock: either everything moves or
// nothing does, and no posting of the part can slip in between the copy and the delete.
ArchiveResult archivePart(data::Connection& conn, const QString& partNo, const QString& userId,
                          const QString& stamp);

} // namespace ledger
