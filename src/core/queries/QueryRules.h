#pragma once

#include "data/Recordset.h"
#include "data/Statement.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace data {
class Connection;
}

// What the query windows read, without widgets: every statement they run is built here from the
// values the clerk typed, each of them bound.
namespace queries {

// The statement a query window runs.
enum class QueryKind : std::uint8_t {
    MovementList,   // every ledger row with its part, action word, quantity and balance
    MoneyList,      // ledger rows with their local unit price and amount
    MovementTotals, // quantity per part and action
    MoneyTotals,    // quantity, local amount and average price per part and action
    StockStatus,    // each part's current balance row
    Catalogue,      // the part master
    LedgerCheck,    // the findings of the last ledger self-check
    Audit,          // the server's audit lines of changes to the books
};

// The filters a query window can offer; each has its check box and (most) an input.
enum class FilterId : std::uint8_t {
    PartNo,     // part number, a piece of it
    PartName,   // part name, a piece of it
    PartMkName, // maker, a piece of the name
    MchMod,     // model, a piece of it
    Location,   // storage place, a piece of it
    User,       // the user who posted (or registered) it, exactly
    Date,       // from the first to the last day, both whole
    More,       // current balance at or above safety stock
    Less,       // current balance below safety stock
    Action,     // the chosen action option
};

// Both days are listed whole.
struct DayRange {
    QDate first;
    QDate last;
};

// What the clerk asked a query window for: the value of each ticked filter, as typed. An unset
// value is a filter left unticked; a kind only reads the filters it offers.
struct QueryFilter {
    std::optional<QString> partNo;
    std::optional<QString> partName;
    std::optional<QString> makerName;
    std::optional<QString> model;
    std::optional<QString> location;
    std::optional<QString> user;
    std::optional<DayRange> days;
    bool atOrAboveSafety = false;
    bool belowSafety = false;
    // The chosen action option: 0 stock in, 1 stock out, 2 return, 3 adjustment, 4 all; -1 none.
    int action = -1;
    // The interface language (1 English, 2 Simplified, 3 Traditional) of what the statement
    // puts in words.
    short language = 2;
};

// The statement of a query kind for the filter: the kind's base, the conditions of the set
// filters in the kind's own order, then its grouping or order. A text filter matches any value
// holding the text (with registration's replacement of commas and apostrophes), the user filter
// the user id, the days from the first day's midnight to the midnight after the last.
data::Statement searchStatement(QueryKind kind, const QueryFilter& filter);

// The first `rows` rows of what searchStatement(kind, filter) reads, in the same order: one
// screen to show while the rest is read. Empty for a kind that groups, whose first row needs
// every row read. The movement list reads the ledger first, along its (part, date) index, so
// the server finds the first rows without sorting the whole ledger.
data::Statement firstRowsStatement(QueryKind kind, const QueryFilter& filter, int rows);

// Runs a query window's statement and copies all its rows to the client. Throws DbError.
data::Recordset runSearch(data::Connection& conn, const data::Statement& statement);

// The statement with its rows part by part, and within a part the actions in the order of their
// codes: what a printed report of grouped totals runs, whose own statement leaves the order to
// the server.
data::Statement partByPartStatement(const data::Statement& statement);

// Whether a column of the query statements holds an amount of local money (prices, amounts,
// their sums and averages): shown, exported and printed with two decimals. Any letter case.
bool isMoneyColumn(const QString& column);

// The ids of the active users, in the order the user table returns them: the user filter's list.
QStringList activeUserIds(data::Connection& conn);

} // namespace queries
