#pragma once

#include "data/Connection.h"

#include <QString>

#include <chrono>
#include <functional>

namespace bench {

// What every benchmark gets: a connection to the throwaway server, the administrator's command
// line for raw comparisons, and the one place that prints figures.
struct Context {
    data::Connection& conn;
    QString connectionString;

    // Prints "name: value unit".
    void report(const QString& name, double value, const QString& unit) const;
    // Prints "name_ratio: 0.85x".
    void ratio(const QString& name, double value) const;
    // Runs SQL as the server's administrator (generation, EXPLAIN, ANALYZE).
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

// A consistent ledger of `rows` rows over the first `partsWithRows` of 20,000 parts (P000000…),
// replacing what the tables held.
void generateStockLedger(Context& context, int rows, int partsWithRows);

// Median wall time of `runs` calls, in milliseconds.
double medianMs(int runs, const std::function<void()>& work);

} // namespace bench
