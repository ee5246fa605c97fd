// Fetching a large result and single-row round trips through the data layer, each beside the
// same work done by the command-line client or by plain ODBC calls.
#include "Bench.h"

#include "data/Recordset.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <stdexcept>

namespace {

// Row count of the generated wide table, chosen through bench::sized; the query below and the
// per-row id spread in singleRowRoundTrip both depend on it.
int wideRows() {
    return bench::sized(200000, 2000);
}

// Selects all 18 columns named in the metric names below (the x18 in them), so the data layer and
// the command-line client fetch the same result.
const QString kWideQuery = QStringLiteral(
    "select id,part_no,t_date,staff,actions,min_qty,menu,balance,filler,fill_date,isbalance,ori_bz,"
    "ori_price,ori_bz_rate,local_price,local_money,aj_rsn,dis_local_money from bench_wide");

// The benchmark's own table, dropped again when the benchmark ends (also when it throws): the
// database stays as the program knows it.
class WideTable {
public:
    // Builds and fills bench_wide at once; a throw here leaves no object, so the destructor's drop
    // does not run for a half-built table.
    explicit WideTable(bench::Context& context);
    ~WideTable();
    WideTable(const WideTable&) = delete;
    WideTable& operator=(const WideTable&) = delete;

private:
    bench::Context& m_context;
};

WideTable::WideTable(bench::Context& context)
    : m_context(context) {
    // Drops any table left by an earlier run, copies the layout of tb_store, fills wideRows() rows
    // from the seq_1_to_N sequence (%1), and analyzes the table so plans use its real statistics.
    // Every fourth row gets an aj_rsn text and the rest a null.
    context.adminSql(
        QStringLiteral(
            "drop table if exists bench_wide; create table bench_wide like tb_store;"
            "insert into "
            "bench_wide(part_no,t_date,staff,actions,min_qty,menu,balance,filler,fill_date,"
            "isbalance,ori_bz,ori_price,ori_bz_rate,local_price,local_money,aj_rsn,dis_local_money)"
            " "
            "select concat('P',lpad(seq mod 20000,6,'0')), '2026-01-01' + interval (seq mod 300) "
            "day "
            "+ interval (seq mod 1440) minute, 'clerk01', 1 + seq mod 4, 1 + seq mod 50, "
            "concat('RK2026-',seq), seq mod 3000, 'clerk01', '2026-01-01' + interval (seq mod 300) "
            "day, "
            "if(seq mod 50=0,'Y','N'), '人民币', 12.5, 1, 12.50, 125.00, "
            "if(seq mod 4=0, '调整原因：盘点差异', null), null from seq_1_to_%1;"
            "analyze table bench_wide;")
            .arg(wideRows()));
}

// Catches everything a failed drop throws, because a destructor that throws while the benchmark is
// already unwinding would end the program.
WideTable::~WideTable() {
    try {
        m_context.adminSql(QStringLiteral("drop table if exists bench_wide"));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_wide not dropped: %s\n", error.what());
    }
}

void fetchWideResult(bench::Context& context) {
    const WideTable table(context);
    // The client fetch is timed before the layer runs, as the floor for the ratio below.
    const double cli = context.cliFetchMs(kWideQuery);
    data::Recordset rows;
    // The median of three opens; rows keeps the last result, which the memory and sort
    // measurements below reuse.
    const double layer =
        bench::medianMs(3, [&] { rows = context.conn.query(data::Statement(kWideQuery)); });
    context.report(QStringLiteral("recordset_open_200k_x18_ms"), layer, QStringLiteral("ms"));
    context.report(QStringLiteral("mariadb_cli_fetch_200k_x18_ms"), cli, QStringLiteral("ms"));
    context.ratio(QStringLiteral("recordset_open_vs_cli"), layer / cli);

    // Estimated text size of the whole result: the summed lengths of the stored values, with a
    // fixed 19 characters for each of the two date columns and 1 for each single-character column.
    // A null aj_rsn counts as 0 through coalesce.
    const double rawBytes =
        context
            .adminSql(QStringLiteral(
                "select "
                "sum(length(id)+length(part_no)+19+length(staff)+1+length(min_qty)+length(menu)"
                "+length(balance)+length(filler)+19+1+length(ori_bz)+length(ori_price)+length(ori_"
                "bz_rate)"
                "+length(local_price)+length(local_money)+coalesce(length(aj_rsn),0)) from "
                "bench_wide"))
            .toDouble();
    context.report(QStringLiteral("recordset_memory_200k_x18_mb"),
                   static_cast<double>(rows.memoryBytes()) / 1048576.0, QStringLiteral("MB"));
    // Memory held per byte of raw text; for example, 60 MB held against 30 MB of text reports 2.0.
    context.ratio(QStringLiteral("recordset_memory_vs_raw_text"),
                  static_cast<double>(rows.memoryBytes()) / rawBytes);
    // Sorts the same loaded recordset three times on menu, with the flag false, and keeps the
    // median.
    const double sortMs = bench::medianMs(3, [&] {
        rows.setSort({{QStringLiteral("menu"), false}});
    });
    context.report(QStringLiteral("recordset_sort_text_200k_ms"), sortMs, QStringLiteral("ms"));
}

// One plain ODBC connection running the single-row select, for the floor of a round trip.
class RawRoundTrip {
public:
    // Opens an ODBC 3 environment and connection straight to the driver with no dialog, so the
    // round trip bypasses the data layer entirely.
    explicit RawRoundTrip(const QString& connectionString) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        QByteArray text = connectionString.toUtf8();
        if (!SQL_SUCCEEDED(SQLDriverConnect(m_dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                            SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
            // No destructor runs for a constructor that throws.
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
            throw std::runtime_error("the plain ODBC link was refused");
        }
    }
    // Disconnects before freeing the connection handle, then frees the environment it was
    // allocated from.
    ~RawRoundTrip() {
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    RawRoundTrip(const RawRoundTrip&) = delete;
    RawRoundTrip& operator=(const RawRoundTrip&) = delete;

    // Allocates a new statement per call and binds id by address, so id must stay alive until
    // SQLExecDirect has sent it.
    void select(SQLBIGINT id) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
        SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &id, 0,
                         nullptr);
        SQLExecDirect(stmt,
                      reinterpret_cast<SQLCHAR*>(
                          const_cast<char*>("select balance from bench_wide where id=?")),
                      SQL_NTS);
        SQLBIGINT balance = 0;
        SQLLEN indicator = 0;
        SQLBindCol(stmt, 1, SQL_C_SBIGINT, &balance, 0, &indicator);
        // Fetches until no row is left, so the result is fully read before the statement handle is
        // freed; the bound balance is only filled, never used.
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }

private:
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
};

// Turns of a block of calls each: one call is too short to time on its own.
void singleRowRoundTrip(bench::Context& context) {
    const WideTable table(context);
    // Odd turn count, so compareInTurns has a single middle turn.
    constexpr int kTurns = 31;
    const int calls = bench::sized(200, 10);
    const int rows = wideRows();
    // Both paths use the same id sequence; the step 7919 spreads calls over the table. For
    // example, with calls 200, rows 200000, turn 1 and i 3, (203*7919) % 200000 is 7557, which
    // gives id 7558.
    const auto id = [calls, rows](int turn, int i) {
        return 1 + ((turn * calls + i) * 7919) % rows;
    };
    RawRoundTrip raw(context.connectionString);
    const bench::Comparison trip = bench::compareInTurns(
        kTurns,
        [&](int turn) {
            for (int i = 0; i < calls; ++i) {
                context.conn.scalar(data::Statement::of(
                    QStringLiteral("select balance from bench_wide where id=?"), id(turn, i)));
            }
        },
        [&](int turn) {
            for (int i = 0; i < calls; ++i)
                raw.select(id(turn, i));
        });
    // The totals are per turn and cover a whole block of calls, so dividing by calls gives the
    // time of one round trip.
    context.report(QStringLiteral("single_row_round_trip_layer_ms"), trip.aMs / calls,
                   QStringLiteral("ms"));
    context.report(QStringLiteral("single_row_round_trip_raw_odbc_ms"), trip.bMs / calls,
                   QStringLiteral("ms"));
    context.ratio(QStringLiteral("single_row_round_trip_vs_raw_odbc"), trip);
}

// Registers both benchmarks under these names at static initialisation.
bench::Registration fetch("data_fetch", fetchWideResult);
bench::Registration roundTrip("data_round_trip", singleRowRoundTrip);

} // namespace
