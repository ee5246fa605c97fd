#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace data {
class Connection;
}

// The ledger's self-check and its repair, for administrators.
namespace ledger {

// A part whose ledger rows break the rules: exactly one row marked 'Y', on the part's last row;
// each balance the previous balance (0 before the first row) plus the row's signed effect; a
// master row in tb_part; running stock-in sums equal to the sums of its stock-in rows.
struct LedgerBreak {
    QString partNo;
    int firstId = 0; // the part's first row that breaks a rule
    std::optional<int> storedBalance;
    std::optional<qint64> expectedBalance;
    int marks = 0;
    bool markOnLast = false;
    int balanceBreaks = 0;
    bool registered = true;
    int lastId = 0;
    // The part's running stock-in sums (tb_part_in_sums) match its stock-in rows.
    bool inSumsSound = true;
};

// Reads the whole ledger once, in id order, from one consistent snapshot, and returns the broken
// parts ordered by part number. Throws data::DbError.
std::vector<LedgerBreak> findLedgerBreaks(data::Connection& conn);

// Runs the check and puts its findings in place of the previous ones (tb_ledger_check); every
// part's checkpoint for the next incremental check is stored with them.
std::vector<LedgerBreak> runLedgerCheck(data::Connection& conn, const QString& userId,
                                        const QString& stamp);

// The list the self-check window shows and prints: the latest findings with the part's name.
inline constexpr char kLedgerCheckListSql[] =
    "select c.part_no, p.part_name, c.first_id, c.stored_balance, c.expected_balance, c.marks,"
    " c.mark_on_last, c.balance_breaks, c.registered, c.last_id, c.in_sums"
    " from tb_ledger_check c left join tb_part p on p.part_no = c.part_no"
    " order by c.part_no";

// What an incremental check did and found.
struct IncrementalCheck {
    std::vector<LedgerBreak> found; // among the parts it read, ordered by part number
    int partsRead = 0;
    bool full = false; // no check had run yet, so it read the whole ledger
};

// Reads only what is newer than the previous check: each part goes on from the row where it was
// last found sound; parts a correction, deletion, repair or archive touched at or before that
// row, and parts found broken, are read in full. A part is listed only after its whole history
// was read. Findings of parts it did not read stay as they were. Throws data::DbError.
IncrementalCheck runIncrementalLedgerCheck(data::Connection& conn, const QString& userId,
                                           const QString& stamp);

// Asks the next check to read the part's whole history when `fromId` is at or before where the
// part was last found sound. Part of the caller's unit of work, after the part's lock.
void askRecheck(data::Connection& conn, const QString& partNo, int fromId);

// Takes the part's lock (core::lockPart) and asks for a recheck as askRecheck does, in one
// statement. False when the part is gone.
bool lockPartAskingRecheck(data::Connection& conn, const QString& partNo, int fromId);

struct RepairResult {
    enum class Outcome { Repaired, Sound, PartMissing, BalanceOutOfRange };
    Outcome outcome = Outcome::Repaired;
    int balanceRows = 0;      // rows whose balance changed
    int markRows = 0;         // rows whose mark changed
    bool sumsRebuilt = false; // the running stock-in sums were wrong and were recounted
};

// Re-chains the part's balances from its first broken row, puts the mark on its last row and
// recounts its running stock-in sums, in one transaction under the part's lock; nothing else of
// the rows changes. A repair that changed
// rows is recorded in tb_ledger_repair and the part leaves the findings. A part without a master
// row cannot be locked and is not repaired. Throws data::DbError.
RepairResult repairPartLedger(data::Connection& conn, const QString& partNo, const QString& userId,
                              const QString& stamp);

} // namespace ledger
