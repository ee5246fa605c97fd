#pragma once

#include "data/Connection.h"
#include "session/Role.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QTableView;

namespace bench {

// A window's control by the system's name (its object name), as the tests find them; a control
// array's members share one name and are told apart by index. Throws when there is none.
QObject* findNamed(const QObject& parent, const QString& name, const QMetaObject& type, int index);
template <typename T> T* child(const QObject& parent, const QString& name) {
    return static_cast<T*>(findNamed(parent, name, T::staticMetaObject, -1));
}
template <typename T> T* childAt(const QObject& parent, const QString& name, int index) {
    return static_cast<T*>(findNamed(parent, name, T::staticMetaObject, index));
}
// Clicks the named button.
void click(const QObject& parent, const QString& name);
// What a click on the grid's column header sends.
void clickHeader(QTableView* grid, int column);

// Two ways of doing the same work, timed in turns (see compareInTurns).
struct Comparison {
    double aMs = 0;       // median time of the first way
    double bMs = 0;       // median time of the second way
    double ratio = 0;     // median of the per-turn ratios a / b
    double lowRatio = 0;  // 25th percentile of the per-turn ratios
    double highRatio = 0; // 75th percentile
    int turns = 0;
};

// What every benchmark gets: a connection to the throwaway server, the administrator's command
// line for raw comparisons, and the one place that prints figures.
struct Context {
    data::Connection& conn;
    QString connectionString;

    // Prints "name: value unit".
    void report(const QString& name, double value, const QString& unit) const;
    // Prints "name_ratio: 0.85x".
    void ratio(const QString& name, double value) const;
    // Prints the comparison's median ratio as above, then "name_spread: 0.80x..0.91x over N
    // turns" (the middle half of the per-turn ratios).
    void ratio(const QString& name, const Comparison& comparison) const;
    // Runs SQL as the server's administrator (generation, EXPLAIN, ANALYZE); throws when the
    // server refuses it, so that a generator the schema has outgrown stops its benchmark.
    QString adminSql(const QString& sql) const;
    // Milliseconds the mariadb command-line client takes to fetch a query's rows over TCP
    // with the client's account (the floor the client is compared with).
    double cliFetchMs(const QString& sql) const;
};

using Function = std::function<void(Context&)>;

// Registers a benchmark under a name; runs in name order. `scripts/bench NAME…` runs a subset.
struct Registration {
    Registration(const char* name, Function function);
};

// Parts the generated ledgers register (P000000…): 20,000, a few hundred in a tiny run.
int ledgerParts();
// A consistent ledger of `rows` rows over the first `partsWithRows` of ledgerParts() parts,
// replacing what the tables held.
void generateStockLedger(Context& context, int rows, int partsWithRows);
// Waits (at most two minutes) until the server has written out the pages a bulk write left.
void waitForPagesWritten(Context& context);

// Times `a` and `b` in `turns` turns, the two going first in alternate turns so that neither
// always runs on a machine the other has just warmed or loaded; each call gets the turn number.
// A ratio of a few milliseconds swings with whatever else the machine does: the median of the
// per-turn ratios holds still where a ratio of two separately taken medians does not.
Comparison compareInTurns(int turns, const std::function<void(int)>& a,
                          const std::function<void(int)>& b);

// A link signed in to the user's own account with the role taken up, as the login opens it; the
// user is made (or set to that role) first.
std::unique_ptr<data::Connection> userLink(Context& context, const QString& userId,
                                           core::Role role);
// Median wall time of `runs` calls, in milliseconds.
double medianMs(int runs, const std::function<void()>& work);

// KORVANE_BENCH_TINY=1: every benchmark once on a tiny ledger, so that the whole set runs in a
// minute and a benchmark that throws or crashes shows at once (the test bench_smoke); its figures
// mean nothing. compareInTurns and medianMs then take one turn whatever they are asked for.
bool tiny();
// `full` in a real run, `small` in a tiny one: ledger sizes, calls per turn.
int sized(int full, int small);
// Rounds of a loop the benchmark runs itself: one in a tiny run.
int rounds(int full);
// The median of a benchmark's own runs (at least one).
double median(std::vector<double> values);

} // namespace bench
