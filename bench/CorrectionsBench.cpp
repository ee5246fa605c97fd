// Corrections on a generated ledger of about a million rows: the edit of a busy part's first
// posting re-chains 100,000 later rows, beside the same statements run through plain ODBC; a
// posting to another part while that re-chain runs; and an edit with 10 later rows on the big
// ledger against the same edit on a ledger of 10,000 rows.
#include "Bench.h"

#include "corrections/Corrections.h"
#include "data/Connection.h"
#include "ledger/Posting.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using corrections::Action;

// A part whose first posting has `laterRows` rows after it, appended after every other row:
// a stock-in of 20, then stock-ins and stock-outs of 1 in turn, so the balance stays 20 or 21.
void appendPart(bench::Context& context, const QString& part, int laterRows) {
    // Ids start after the table's largest id, so the part's rows follow every other row.
    // seq_1_to_N yields one row per number. With laterRows=10, N=11: row 1 is a stock-in of 20
    // (balance 20, local money 50 = 20×2.5). Even rows are stock-ins of 1 (balance 21) and odd
    // rows after the first are stock-outs of 1 (balance 20). Only row 11 is marked 'Y' in
    // isbalance. ANALYZE refreshes statistics so plans see the new rows.
    context.adminSql(
        QStringLiteral(
            "insert into tb_part(part_no,part_name,safety_num,location,status,indate,filler) "
            "values ('%1','繁忙零件',1,'A-01','Y','2026-01-01','admin');"
            "set @base=(select coalesce(max(id),0) from tb_store);"
            "insert into tb_store(id,part_no,t_date,staff,actions,min_qty,menu,balance,filler,"
            "fill_date,isbalance,local_price,local_money) "
            "select @base+seq, '%1', '2026-06-01', 'clerk01', if(seq=1 or seq mod 2=0,1,2), "
            "if(seq=1,20,1), concat('B',seq), if(seq=1 or seq mod 2=1,20,21), 'clerk01', "
            "'2026-06-01', if(seq=%2,'Y','N'), 2.5, if(seq=1,50,2.5) from seq_1_to_%2;"
            "analyze table tb_part, tb_store;")
            .arg(part)
            .arg(laterRows + 1));
}

// The part's smallest id is its first posting. Its action is set to stock-in because appendPart
// always writes a stock-in there.
corrections::HeldPosting firstPosting(data::Connection& conn, const QString& part) {
    data::Recordset rs = conn.query(data::Statement::of(
        QStringLiteral("select id,min_qty,menu from tb_store where part_no=? order by id limit 1"),
        part));
    rs.moveFirst();
    corrections::HeldPosting held;
    held.postingId = rs.field(QStringLiteral("id")).toInt();
    held.partNo = part;
    held.action = Action::StockIn;
    held.oldQty = rs.field(QStringLiteral("min_qty")).toInt();
    held.oldRefNo = rs.text(QStringLiteral("menu"));
    return held;
}

// One edit through the rules module; the next edit is measured against what this one wrote.
void moduleEdit(data::Connection& conn, corrections::HeldPosting& held) {
    corrections::Edit edit;
    // The quantity alternates 20 → 21 → 20, so each edit moves every later balance by +1 or −1 and
    // balances stay 20 or 21 across any number of edits.
    edit.newQty = *core::Quantity::of(held.oldQty == 20 ? 21 : 20);
    edit.newRefNo = held.oldRefNo;
    if (corrections::editPosting(conn, held, edit).kind != corrections::Outcome::Kind::Done)
        throw std::runtime_error("the benchmark's edit was refused");
    // Carrying the new quantity in held makes the next edit, module or raw, start from what is now
    // stored.
    held.oldQty = edit.newQty.units();
}

// ---------------------------------------------------------------- the same statements, raw

class Raw {
public:
    explicit Raw(const QString& connectionString) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        // ODBC 3 behaviour must be declared on the environment before a connection handle is
        // allocated from it.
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
    ~Raw() {
        // Disconnect first, then free the connection before the environment it was allocated from.
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    // Runs a statement with text parameters; the columns of its first row, if any.
    QList<QByteArray> run(const char* sql, const std::vector<QByteArray>& params = {}) {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
        // Sized once before binding, because each binding keeps a pointer to its length, which
        // must stay valid until execution.
        std::vector<SQLLEN> lengths(params.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            lengths[i] = params[i].size();
            // A column size of at least 1, so that an empty parameter still has a valid size.
            SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                             SQL_VARCHAR,
                             static_cast<SQLULEN>(std::max<qsizetype>(params[i].size(), 1)), 0,
                             const_cast<char*>(params[i].constData()), lengths[i], &lengths[i]);
        }
        if (!SQL_SUCCEEDED(
                SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS))) {
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            throw std::runtime_error(std::string("raw statement failed: ") + sql);
        }
        QList<QByteArray> first;
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt, &columns);
        bool firstRow = true;
        // Rows after the first are fetched and discarded, draining the result before the statement
        // is freed.
        while (columns > 0 && SQL_SUCCEEDED(SQLFetch(stmt))) {
            for (SQLSMALLINT c = 1; firstRow && c <= columns; ++c) {
                char buffer[256];
                SQLLEN indicator = 0;
                // A 256-byte buffer holds at most 255 bytes plus the terminator. A longer value is
                // cut to 255, and NULL or empty becomes an empty array.
                SQLGetData(stmt, static_cast<SQLUSMALLINT>(c), SQL_C_CHAR, buffer, sizeof(buffer),
                           &indicator);
                first << (indicator > 0 ? QByteArray(buffer, static_cast<qsizetype>(
                                                                 std::min<SQLLEN>(indicator, 255)))
                                        : QByteArray());
            }
            firstRow = false;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return first;
    }
    void autocommit(bool on) {
        SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(
                              static_cast<SQLULEN>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                          0);
    }
    void commit() { SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT); }

private:
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
};

// The statements of moduleEdit, in its order, with its values.
void rawEdit(Raw& raw, corrections::HeldPosting& held) {
    const QByteArray part = held.partNo.toUtf8();
    const QByteArray id = QByteArray::number(held.postingId);
    const int newQty = held.oldQty == 20 ? 21 : 20;
    // Set while autocommit is still on, so it applies to the transaction the next statements open.
    raw.run("set transaction isolation level read committed");
    raw.autocommit(false);
    // Locks the part's row so that edits of the same part queue behind one another, as in the
    // module.
    raw.run("select part_no from tb_part where part_no=? for update", {part});
    raw.run("select part_no,actions,min_qty,menu,aj_rsn,balance from tb_store where id=?", {id});
    // The result is unused. The span query runs so that the raw edit does the same server work as
    // the module.
    raw.run("select count(*) as num, min(balance) as low, max(balance) as high from tb_store "
            "where part_no=? and id>=?",
            {part, id});
    const QList<QByteArray> average =
        raw.run("select sum(local_money)/sum(min_qty) c from tb_store where part_no=? and "
                "actions=1 group by part_no",
                {part});
    // The average price of the part's stock-ins (action 1); no stock-ins gives 0.
    const double price = average.isEmpty() ? 0 : average[0].toDouble();
    // For example, price 2.5 and new quantity 21 store local money 52.50.
    raw.run("update tb_store set min_qty=? , menu=?,local_money=? where id=?",
            {QByteArray::number(newQty), held.oldRefNo.toUtf8(),
             QByteArray::number(price * newQty, 'f', 2), id});
    // Shifts the edited row and every later row of the part by the difference, e.g. 21 − 20 = +1.
    raw.run("update tb_store set balance=balance+ ? where part_no=? and id>=?",
            {QByteArray::number(newQty - held.oldQty), part, id});
    raw.commit();
    // Autocommit is restored so the next turn's first statements do not join a leftover
    // transaction.
    raw.autocommit(true);
    held.oldQty = newQty;
}

// Module and raw edits of the part's first posting, in turns.
bench::Comparison timeEdits(bench::Context& context, const QString& part, int turns) {
    // The raw side has its own link, while the module uses the shared one. Both lambdas update the
    // same held, so their edits alternate quantities as one sequence.
    Raw raw(context.connectionString);
    corrections::HeldPosting held = firstPosting(context.conn, part);
    return bench::compareInTurns(
        turns, [&](int) { moduleEdit(context.conn, held); }, [&](int) { rawEdit(raw, held); });
}

// A stock-in of another part while the busy part's re-chain runs on another connection.
void postDuringReChain(bench::Context& context) {
    data::Connection other;
    other.open(context.connectionString);
    // The editing link's server thread id identifies its statement in the process list.
    const qint64 editor = other.serverThreadId();
    corrections::HeldPosting held = firstPosting(other, QStringLiteral("PBUSY"));
    std::atomic<bool> editDone{false};
    double editMs = 0;
    // An exception may not leave a thread: it is thrown again once the thread is joined.
    std::exception_ptr editFailure;
    std::thread edit([&] {
        try {
            QElapsedTimer timer;
            timer.start();
            moduleEdit(other, held);
            editMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        } catch (...) {
            editFailure = std::current_exception();
        }
        editDone = true;
    });
    // The edit's thread is joined on every way out, the posting's failure included.
    auto joined = qScopeGuard([&] { edit.join(); });
    // Wait until the shift itself runs.
    for (int i = 0; i < 500 && !editDone; ++i) {
        const QString info = context.adminSql(
            QStringLiteral("select info from information_schema.processlist where id=%1")
                .arg(editor));
        if (info.contains(QLatin1String("balance=balance")))
            break;
        QThread::msleep(2);
    }
    // Overlap is counted only if the edit was unfinished both when the posting started and when it
    // ended.
    const bool during = !editDone;
    ledger::Posting posting;
    posting.action = Action::StockIn;
    // A part of the generated ledger, not PBUSY, whose rows the edit is changing.
    posting.partNo = QStringLiteral("P000123");
    posting.quantity = *core::Quantity::of(1);
    posting.userId = QStringLiteral("clerk02");
    posting.reference = QStringLiteral("RK-1");
    posting.currency = QStringLiteral("人民币");
    posting.rate = *core::Money::parse(QStringLiteral("1"), 6);
    posting.price = *core::Money::parse(QStringLiteral("2.5"), 4);
    posting.localPrice = posting.localMoney = *core::Money::parse(QStringLiteral("2.5"));
    QElapsedTimer timer;
    timer.start();
    ledger::postMovement(context.conn, posting);
    const double postMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const bool stillRunning = !editDone;
    // The guard is dismissed so the join happens once, here, before editMs and editFailure are
    // read.
    joined.dismiss();
    edit.join();
    if (editFailure)
        std::rethrow_exception(editFailure);
    context.report(QStringLiteral("corrections_posting_other_part_during_rechain_ms"), postMs,
                   QStringLiteral("ms"));
    context.report(QStringLiteral("corrections_rechain_100k_concurrent_ms"), editMs,
                   QStringLiteral("ms"));
    context.report(QStringLiteral("corrections_posting_overlapped_rechain"),
                   during && stillRunning ? 1 : 0, QStringLiteral("(1 = yes)"));
}

// The busy part's edit on a Manager's own account: the re-chain with the server's rules and
// audit judging a signed-in user.
double reChainOnOwnAccountMs(bench::Context& context, int runs) {
    const std::unique_ptr<data::Connection> manager =
        bench::userLink(context, QStringLiteral("clerk01"), core::Role::Manager);
    corrections::HeldPosting held = firstPosting(*manager, QStringLiteral("PBUSY"));
    return bench::medianMs(runs, [&] { moduleEdit(*manager, held); });
}

void correctionsBench(bench::Context& context) {
    // Few runs for the long re-chain, and many turns for the short 10-row edits, whose times vary
    // more.
    constexpr int kRuns = 7;
    constexpr int kTurnsSmall = 61;

    // generateStockLedger replaces the tables, so the small ledger's measurement must be taken
    // before the big ledger is generated, and PTEN is appended again afterwards.
    bench::generateStockLedger(context, bench::sized(10000, 1000), bench::sized(2000, 100));
    appendPart(context, QStringLiteral("PTEN"), 10);
    const bench::Comparison smallTen = timeEdits(context, QStringLiteral("PTEN"), kTurnsSmall);

    bench::generateStockLedger(context, bench::sized(1000000, 4000), bench::ledgerParts());
    appendPart(context, QStringLiteral("PBUSY"), bench::sized(100000, 200));
    appendPart(context, QStringLiteral("PTEN"), 10);
    const bench::Comparison bigTen = timeEdits(context, QStringLiteral("PTEN"), kTurnsSmall);
    // The owner-account run and postDuringReChain below keep editing PBUSY, each starting from the
    // quantity the last edit stored.
    const bench::Comparison busy = timeEdits(context, QStringLiteral("PBUSY"), kRuns);

    context.report(QStringLiteral("corrections_rechain_100k_ms"), busy.aMs, QStringLiteral("ms"));
    context.report(QStringLiteral("corrections_rechain_100k_raw_odbc_ms"), busy.bMs,
                   QStringLiteral("ms"));
    context.ratio(QStringLiteral("corrections_rechain_100k_vs_raw"), busy);
    context.report(QStringLiteral("corrections_rechain_100k_own_account_ms"),
                   reChainOnOwnAccountMs(context, kRuns), QStringLiteral("ms"));
    postDuringReChain(context);

    context.report(QStringLiteral("corrections_edit_10_later_1m_ms"), bigTen.aMs,
                   QStringLiteral("ms"));
    context.report(QStringLiteral("corrections_edit_10_later_10k_ms"), smallTen.aMs,
                   QStringLiteral("ms"));
    // Ratio of the module's median times, big ledger over small, for the same 10-row edit.
    context.ratio(QStringLiteral("corrections_edit_10_later_1m_vs_10k"), bigTen.aMs / smallTen.aMs);
    context.ratio(QStringLiteral("corrections_edit_10_later_1m_vs_raw"), bigTen);

    // The shift and the span it is checked against must walk the (part_no, id) index.
    const QString id =
        QString::number(firstPosting(context.conn, QStringLiteral("PBUSY")).postingId);
    // Reports 1 only when EXPLAIN's plan names the (part_no, id) index.
    context.report(QStringLiteral("corrections_plan_span_uses_part_id_index"),
                   context.adminSql(QStringLiteral("explain select count(*), min(balance), "
                                                   "max(balance) from tb_store where "
                                                   "part_no='PBUSY' and id>=%1")
                                        .arg(id))
                           .contains(QLatin1String("ix_store_part_id"))
                       ? 1
                       : 0,
                   QStringLiteral("(1 = yes)"));
    context.report(QStringLiteral("corrections_plan_shift_uses_part_id_index"),
                   context.adminSql(QStringLiteral("explain update tb_store set balance=balance+1 "
                                                   "where part_no='PBUSY' and id>=%1")
                                        .arg(id))
                           .contains(QLatin1String("ix_store_part_id"))
                       ? 1
                       : 0,
                   QStringLiteral("(1 = yes)"));
}

// Registered under this name, which fixes its place in the run's name order and what selects it on
// the command line.
bench::Registration rechain("corrections_rechain", correctionsBench);

} // namespace
