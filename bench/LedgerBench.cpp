// Ledger saves, the safety-stock re-count and the part lookup on a generated ledger of about a
// million rows over 20,000 parts, each save beside the same statements run through plain ODBC,
// and the same saves on a ledger of 10,000 rows.
#include "Bench.h"
#include "WindowBench.h"

#include "ledger/SafetyStock.h"

#include "data/Recordset.h"
#include "ledger/FrmPtOUT.h"
#include "ledger/PartMaintenance.h"
#include "ledger/Posting.h"
#include "session/Session.h"
#include "session/SharedRoutines.h"
#include "session/Texts.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// A consistent ledger in one statement per table: part p's k-th row is sequence number
// p + parts*k, so ids grow with posting order; the balance is the running sum of the signed
// effects and the last row of each part carries the mark. Every fourth row is a stock-in, then a
// stock-out, a return and a +/-1 adjustment, so no balance goes below 0. One part in twenty has a
// safety stock its balance never reaches.
void generateLedger(bench::Context& context, int rows, int partsWithRows) {
    // Arguments fill in order: %1 is the tb_part count, %2 the number of parts that get ledger
    // rows, and %3 the ledger rows. Example with %2 = 20000: rows 1 to 20000 are stock-ins of 20,
    // the next block stock-outs of 5, then returns of 1, then an adjustment of -1, which gives
    // balances 20, 15, 16, 15 before the next stock-in. Foreign-key and unique checks are off for
    // this session during the truncates and bulk inserts.
    context.adminSql(
        QStringLiteral(
            "set foreign_key_checks=0, unique_checks=0;"
            "truncate table tb_store; truncate table tb_part; truncate table tb_part_in_sums;"
            "insert into "
            "tb_part(part_no,part_name,part_desc,goods_model,mk_name,safety_num,location,status,"
            "indate,filler) select concat('P',lpad(seq-1,6,'0')), concat('零件',seq), '说明', "
            "'M-1', '厂商', "
            "if(seq mod 20=0, 30000, 1), 'A-01', 'Y', '2026-01-01', 'admin' from seq_1_to_%1;"
            "insert into "
            "tb_store(id,part_no,t_date,staff,actions,min_qty,menu,balance,filler,fill_date,"
            "isbalance,ori_bz,ori_price,ori_bz_rate,local_price,local_money) "
            "select seq, part, d, 'clerk01', act, qty, concat('R',seq), "
            "sum(if(act=2,-qty,qty)) over (partition by part order by seq), 'clerk01', d, "
            "if(row_number() over (partition by part order by seq) = count(*) over (partition by "
            "part),'Y','N'), "
            "if(act=1,'人民币',null), if(act=1,2.5,null), if(act=1,1,null), 2.5, 2.5*qty "
            "from (select seq, concat('P',lpad((seq-1) mod %2,6,'0')) part, "
            "  '2026-01-01' + interval (seq div 3000) minute d, "
            "  elt(((seq-1) div %2) mod 4 + 1, 1, 2, 3, 4) act, "
            "  elt(((seq-1) div %2) mod 4 + 1, 20, 5, 1, if(((seq-1) div %2) mod 8 = 3, -1, 1)) "
            "qty "
            "  from seq_1_to_%3) s;"
            "analyze table tb_part, tb_store;")
            .arg(bench::ledgerParts())
            .arg(partsWithRows)
            .arg(rows));
    // The server writes the generated pages out for a while afterwards; timing saves meanwhile
    // would measure its disk, not the saves.
    bench::waitForPagesWritten(context);
}

// Zero-padded to six digits to match the generated numbers, e.g. partNo(42) is "P000042"; part i
// in tb_part came from sequence value i+1.
QString partNo(int i) {
    return QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------- plain ODBC

class RawConnection {
public:
    // Opens an ODBC 3 environment and connection with no dialog, apart from the data layer's own
    // connection.
    explicit RawConnection(const QString& connectionString) {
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
    // Disconnects before freeing the connection handle, then frees its environment.
    ~RawConnection() {
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Runs a statement with text parameters; the first column of the first row, if any.
    QByteArray run(const char* sql, const std::vector<QByteArray>& params = {}) {
        // A fresh statement handle for each call; it is freed before the method returns.
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
        // Sized before binding so it never reallocates; the driver holds pointers to its elements
        // until SQLExecDirect has read them.
        std::vector<SQLLEN> lengths(params.size());
        for (std::size_t i = 0; i < params.size(); ++i) {
            lengths[i] = params[i].size();
            // Column size is at least 1, so an empty parameter still declares a size of 1 while
            // its length stays 0.
            SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR,
                             SQL_VARCHAR,
                             static_cast<SQLULEN>(std::max<qsizetype>(params[i].size(), 1)), 0,
                             const_cast<char*>(params[i].constData()), lengths[i], &lengths[i]);
        }
        SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS);
        QByteArray first;
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt, &columns);
        if (columns > 0) {
            bool firstRow = true;
            // Fetches every row to drain the result, but reads only the first row's first column.
            while (SQL_SUCCEEDED(SQLFetch(stmt))) {
                if (!firstRow)
                    continue;
                char buffer[256];
                SQLLEN indicator = 0;
                SQLGetData(stmt, 1, SQL_C_CHAR, buffer, sizeof(buffer), &indicator);
                // A null value (negative indicator) or an empty value leaves first empty. A value
                // longer than 255 bytes is cut to what the 256-byte buffer holds before its
                // terminator.
                if (indicator > 0)
                    first = QByteArray(buffer,
                                       static_cast<qsizetype>(std::min<SQLLEN>(indicator, 255)));
                firstRow = false;
            }
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return first;
    }
    // Off opens a transaction that lasts until commit(); rawSave and rawArchive switch it back on
    // after committing.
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

// The statements of one save, as the rules module sends them.
void rawSave(RawConnection& raw, ledger::Action action, const QByteArray& part, int quantity) {
    // Every save uses the current time stamp and the one user the generated ledger also uses.
    const QByteArray user = "clerk01";
    const QByteArray stamp = core::NowStamp().toUtf8();
    raw.run("select count(*) as num from tb_part where part_no=?", {part});
    // A return first looks up this user's latest stock-out of the part and reads the quantity of
    // that row.
    if (action == ledger::Action::Return) {
        raw.run("select count(*) as num from tb_store where actions=2 and part_no=? and staff=?",
                {part, user});
        const QByteArray latest = raw.run(
            "select max(t_date) as tdate from tb_store where actions=2 and part_no=? and staff=?",
            {part, user});
        raw.run(
            "select min_qty from tb_store where part_no=? and staff=? and t_date=? and actions=2",
            {part, user, latest});
    }
    raw.run("set transaction isolation level read committed");
    raw.autocommit(false);
    // Locks the part's row, so concurrent saves of one part queue here until commit.
    raw.run("select part_no from tb_part where part_no=? for update", {part});
    // The marked balance is read only when the part has ledger rows and a marked row; otherwise
    // the new row starts from 0.
    const int rows =
        raw.run("select count(*) as num from tb_store where part_no=?", {part}).toInt();
    int balance = 0;
    if (rows > 0 &&
        raw.run("select count(*) as num from tb_store where part_no=? and isBalance='Y' ", {part})
                .toInt() > 0)
        balance = raw.run("select balance from tb_store where part_no=? and isBalance='Y' ", {part})
                      .toInt();
    // Clears the old mark before the insert below, so exactly one row per part stays marked 'Y'.
    if (rows > 0)
        raw.run("update tb_store set isBalance='N' where part_no=? and isBalance='Y' ", {part});
    const QByteArray qty = QByteArray::number(quantity);
    if (action == ledger::Action::StockIn) {
        raw.run("insert into tb_store "
                "(part_no,t_date,staff,actions,min_qty,menu,balance,filler,fill_date,isbalance, "
                "ori_bz,ori_price,ori_bz_rate,local_price,local_money) "
                "values(?,?,?,1,?,?,?,?,?,'Y' ,?,?,?,?,?  )",
                {part, stamp, user, qty, "RK-1", QByteArray::number(balance + quantity), user,
                 stamp, "人民币", "2.5", "1", "2.5", QByteArray::number(2.5 * quantity)});
    } else {
        // Average stock-in price: stock-in money divided by stock-in quantity; it is empty, and so
        // 0, when the part has no stock-in.
        const QByteArray average =
            raw.run("select sum(local_money)/sum(min_qty) c from tb_store where part_no=? "
                    "and actions=1 group by part_no",
                    {part});
        const double price = average.toDouble();
        // For example, with a balance of 15 and quantity 1, a stock-out writes 14 and a return
        // writes 16.
        const int next =
            action == ledger::Action::StockOut ? balance - quantity : balance + quantity;
        // The action's numeric value is written into the SQL text as the actions code; only the
        // other values are parameters.
        const QByteArray sql =
            QByteArray("insert into tb_store (part_no,t_date,staff,actions,min_qty,menu,balance,"
                       "filler,fill_date,isbalance,local_price,local_money) values(?,?,?,") +
            QByteArray::number(static_cast<int>(action)) + ",?,?,?,?,?,'Y',?,?)";
        raw.run(sql.constData(),
                {part, stamp, user, qty, "CK-1", QByteArray::number(next), user, stamp,
                 QByteArray::number(price, 'f', 2), QByteArray::number(price * quantity, 'f', 2)});
    }
    raw.commit();
    raw.autocommit(true);
}

// The same save through the rules module.
void moduleSave(data::Connection& conn, ledger::Action action, const QString& part, int quantity) {
    // Sent first, outside the posting, in the same place as the existence count in rawSave.
    ledger::partExists(conn, part);
    // A return's check against the latest stock-out runs inside the posting, under the lock.
    ledger::Posting posting;
    posting.action = action;
    posting.partNo = part;
    // Dereferenced unchecked; the fixed quantity and price texts here are assumed to parse.
    posting.quantity = *core::Quantity::of(quantity);
    posting.userId = QStringLiteral("clerk01");
    posting.reference =
        action == ledger::Action::StockIn ? QStringLiteral("RK-1") : QStringLiteral("CK-1");
    if (action == ledger::Action::StockIn) {
        posting.currency = QStringLiteral("人民币");
        // The second argument is passed as 4 for the price and 6 for the rate; the local price
        // uses the default.
        posting.price = *core::Money::parse(QStringLiteral("2.5"), 4);
        posting.rate = *core::Money::parse(QStringLiteral("1"), 6);
        posting.localPrice = *core::Money::parse(QStringLiteral("2.5"));
        posting.localMoney = *posting.localPrice.times(posting.quantity);
    }
    ledger::postMovement(conn, posting);
}

// Each kind of save (in, out, return) through the rules module against the same statements over
// plain ODBC, in `saves` turns spread over parts with ledger rows.
std::array<bench::Comparison, 3> timeSaves(bench::Context& context, int partsWithRows, int saves) {
    // Index k selects the kind here and, in ledgerSaves, its name, in the same in, out, return
    // order.
    static constexpr ledger::Action kinds[] = {ledger::Action::StockIn, ledger::Action::StockOut,
                                               ledger::Action::Return};
    RawConnection raw(context.connectionString);
    std::array<bench::Comparison, 3> times{};
    for (int k = 0; k < 3; ++k) {
        const ledger::Action action = kinds[k];
        // Spreads the turns over the parts with rows. The raw path takes the next part so the two
        // paths never save to one part in the same turn. For example, turn 2, k 1, 2000 parts:
        // 74+11 gives P000085 for the module and P000086 for raw.
        const auto part = [&](int turn) { return (turn * 37 + k * 11) % partsWithRows; };
        times[k] = bench::compareInTurns(
            saves, [&](int turn) { moduleSave(context.conn, action, partNo(part(turn)), 1); },
            [&](int turn) {
                rawSave(raw, action, partNo((part(turn) + 1) % partsWithRows).toUtf8(), 1);
            });
    }
    return times;
}

// Statements the server received from a connection during `save` (each is one round trip: the
// driver prepares on the client), the readings of the counter themselves left out.
template <typename Read, typename Save> qint64 statementsDuring(Read questions, Save save) {
    // The counter's own select counts as a statement, so two back-to-back reads measure what one
    // reading adds. For example, with before 100, twelve statements in save and one per read, the
    // final read sees 113, and 113-100-1 gives 12.
    const qint64 first = questions();
    const qint64 reading = questions() - first;
    const qint64 before = questions();
    save();
    return questions() - before - reading;
}

// Per-session counter, so each path reads it on its own connection: the data layer's and the raw
// one.
constexpr char kQuestionsSql[] =
    "select variable_value from information_schema.session_status where variable_name='QUESTIONS'";

// What each kind of save (in, out, return) sends, through the rules module and as the bare
// statements over plain ODBC.
std::array<std::pair<qint64, qint64>, 3> countSaveStatements(bench::Context& context) {
    static constexpr ledger::Action kinds[] = {ledger::Action::StockIn, ledger::Action::StockOut,
                                               ledger::Action::Return};
    RawConnection raw(context.connectionString);
    const auto moduleQuestions = [&] {
        return context.conn.scalar(data::Statement(QString::fromLatin1(kQuestionsSql)))
            .toLongLong();
    };
    const auto rawQuestions = [&] { return raw.run(kQuestionsSql).toLongLong(); };
    std::array<std::pair<qint64, qint64>, 3> counts{};
    // The module saves to part 7 and the raw path to part 8, so neither path's rows change the
    // other's.
    for (int k = 0; k < 3; ++k) {
        counts[k].first = statementsDuring(
            moduleQuestions, [&] { moduleSave(context.conn, kinds[k], partNo(7), 1); });
        counts[k].second =
            statementsDuring(rawQuestions, [&] { rawSave(raw, kinds[k], partNo(8).toUtf8(), 1); });
    }
    return counts;
}

// Estimated rows the optimizer reads for a statement (EXPLAIN), so a lost index shows as a jump.
double planRows(bench::Context& context, const QString& sql) {
    // Adds the ninth tab-separated field of every line with more than eight fields. A header line,
    // if present, gives 0 there, since its text does not parse as a number.
    const QStringList lines =
        context.adminSql(QStringLiteral("explain ") + sql).split(QLatin1Char('\n'));
    double rows = 0;
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() > 8)
            rows += fields[8].toDouble();
    }
    return rows;
}

// 1 when the plan reads only the index for every table of the statement.
double indexOnly(bench::Context& context, const QString& sql) {
    // Returns 0 at the first line of the plan output without "Using index".
    const QString plan = context.adminSql(QStringLiteral("explain ") + sql);
    for (const QString& line : plan.split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String("Using index")))
            return 0;
    }
    return 1;
}

void ledgerSaves(bench::Context& context) {
    const char* names[] = {"in", "out", "return"};
    constexpr int kSaves = 400;
    const int parts = bench::ledgerParts();

    const int smallParts = bench::sized(2000, 100);
    // The small ledger is generated and timed first, because each generateLedger call truncates
    // the tables the earlier one filled.
    generateLedger(context, bench::sized(10000, 1000), smallParts);
    const std::array<bench::Comparison, 3> small = timeSaves(context, smallParts, kSaves);

    QElapsedTimer generation;
    generation.start();
    generateLedger(context, bench::sized(1000000, 4000), parts);
    context.report(QStringLiteral("ledger_generate_1m_rows_s"), generation.elapsed() / 1000.0,
                   QStringLiteral("s"));
    const std::array<bench::Comparison, 3> big = timeSaves(context, parts, kSaves);
    // Counts run after the big timings and on the big ledger, adding a few rows to parts 7 and 8.
    const std::array<std::pair<qint64, qint64>, 3> statements = countSaveStatements(context);

    for (int k = 0; k < 3; ++k) {
        const QString kind = QString::fromLatin1(names[k]);
        context.report(QStringLiteral("ledger_save_%1_round_trips").arg(kind),
                       static_cast<double>(statements[k].first), QStringLiteral("statements"));
        context.report(QStringLiteral("ledger_save_%1_raw_round_trips").arg(kind),
                       static_cast<double>(statements[k].second), QStringLiteral("statements"));
        context.report(QStringLiteral("ledger_save_%1_1m_ms").arg(kind), big[k].aMs,
                       QStringLiteral("ms"));
        context.report(QStringLiteral("ledger_save_%1_raw_odbc_1m_ms").arg(kind), big[k].bMs,
                       QStringLiteral("ms"));
        context.ratio(QStringLiteral("ledger_save_%1_vs_raw").arg(kind), big[k]);
        context.report(QStringLiteral("ledger_save_%1_10k_ms").arg(kind), small[k].aMs,
                       QStringLiteral("ms"));
        // Near 1 when a save's cost does not grow with the ledger size; for example, 4 ms on the
        // big ledger against 2 ms on the small one gives 2.0.
        context.ratio(QStringLiteral("ledger_save_%1_1m_vs_10k").arg(kind),
                      big[k].aMs / small[k].aMs);
    }

    // The re-count after every save: the count the login runs, and the form that stops at the
    // first part below its safety stock.
    const double count = bench::medianMs(5, [&] {
        context.conn.scalar(data::Statement(QStringLiteral(
            "SELECT count(*) as num FROM tb_store a , tb_part b where  b.part_no=a.part_no and "
            "isBalance='Y' and balance<safety_num")));
    });
    const double exists = bench::medianMs(5, [&] { core::anyBelowSafety(context.conn); });
    context.report(QStringLiteral("ledger_recount_count_1m_ms"), count, QStringLiteral("ms"));
    context.report(QStringLiteral("ledger_recount_exists_1m_ms"), exists, QStringLiteral("ms"));
    context.ratio(QStringLiteral("ledger_recount_exists_vs_count"), exists / count);

    // A busy part: 100,000 stock-in rows of its own; its average price reads the running sums.
    context.adminSql(
        QStringLiteral(
            "insert into "
            "tb_store(part_no,t_date,staff,actions,min_qty,balance,filler,fill_date,isbalance,"
            "local_price,local_money) select "
            "'P000001','2026-06-01','clerk01',1,1,0,'clerk01','2026-06-01','N',"
            "2.5,2.5 from seq_1_to_%1; analyze table tb_store;")
            .arg(bench::sized(100000, 200)));
    const double busy = bench::medianMs(
        5, [&] { ledger::GetAverageInPrice(context.conn, QStringLiteral("P000001")); });
    context.report(QStringLiteral("ledger_average_price_busy_part_ms"), busy, QStringLiteral("ms"));
    // Against a part with a handful of rows, in turns: the cost must not grow with the history.
    const QString fewRows = context.adminSql(QStringLiteral(
        "select part_no from tb_store group by part_no having count(*) between 2 and 60 limit 1"));
    context.ratio(
        QStringLiteral("ledger_average_price_1m_part_vs_small"),
        bench::compareInTurns(
            201, [&](int) { ledger::GetAverageInPrice(context.conn, QStringLiteral("P000001")); },
            [&](int) { ledger::GetAverageInPrice(context.conn, fewRows); }));

    // The quotes are part of the value, because it is pasted into the SQL text, not bound.
    const QString part = QStringLiteral("'P000123'");
    context.report(
        QStringLiteral("ledger_plan_rows_unmark"),
        planRows(context, QStringLiteral("update tb_store set isBalance='N' where part_no=%1 and "
                                         "isBalance='Y'")
                              .arg(part)),
        QStringLiteral("rows"));
    context.report(
        QStringLiteral("ledger_plan_rows_average_busy"),
        planRows(context,
                 QStringLiteral("select sum(local_money)/sum(min_qty) c from tb_store where "
                                "part_no='P000001' and actions=1 group by part_no")),
        QStringLiteral("rows"));
    context.report(
        QStringLiteral("ledger_plan_average_busy_index_only"),
        indexOnly(context,
                  QStringLiteral("select sum(local_money)/sum(min_qty) c from tb_store where "
                                 "part_no='P000001' and actions=1 group by part_no")),
        QStringLiteral("(1 = yes)"));
    context.report(
        QStringLiteral("ledger_plan_rows_return_check"),
        planRows(context,
                 QStringLiteral("select max(t_date) as tdate from tb_store where actions=2 and "
                                "part_no=%1 and staff='clerk01'")
                     .arg(part)),
        QStringLiteral("rows"));
}

void ledgerLookup(bench::Context& context) {
    const int parts = bench::ledgerParts();
    // Regenerates only when tb_part does not already hold the expected part count, such as after
    // another benchmark.
    if (context.conn.scalar(data::Statement(QStringLiteral("select count(*) from tb_part")))
            .toInt() != parts)
        generateLedger(context, bench::sized(1000000, 4000), parts);
    bench::WindowSeams seams;
    core::Session session;
    {
        // A separate connection owned by the session, opened before the message texts are read
        // through it.
        auto conn = std::make_unique<data::Connection>();
        conn->open(context.connectionString);
        session.setMessageTexts(core::messageTexts(*conn));
        session.setConnection(std::move(conn));
    }
    session.signIn(QStringLiteral("clerk01"), QStringLiteral("clerk01"), core::Role::Normal);
    {
        // The window lives in this block, so it is destroyed before the session closes its
        // connection.
        ledger::FrmPtOUT window(session);
        window.Form_Load();
        window.show();
        // Each run clears the entry and confirms it with Return, then closes the popup so the next
        // run starts the same way; it is set against the client fetching every part number.
        const double fill = bench::medianMs(5, [&] {
            window.Combo1->setEditText(QString());
            window.Combo1_KeyUp(Qt::Key_Return, 0);
            window.Combo1->hidePopup();
        });
        const double floor = context.cliFetchMs(QStringLiteral("select part_no from tb_part "));
        context.report(QStringLiteral("ledger_lookup_list_fill_20k_ms"), fill,
                       QStringLiteral("ms"));
        context.report(QStringLiteral("ledger_lookup_list_cli_fetch_20k_ms"), floor,
                       QStringLiteral("ms"));
        context.ratio(QStringLiteral("ledger_lookup_list_fill_vs_cli"), fill / floor);
        int i = 0;
        // The counter i goes on into the exact lookup below, so the two series use different
        // parts. For example, with 20000 parts, i 3 gives 23757 % 20000, which is P003757.
        const double show = bench::medianMs(101, [&] {
            window.ShowPartInfo(partNo((i++ * 7919) % parts), QStringLiteral("零件"));
        });
        context.report(QStringLiteral("ledger_show_part_info_20k_ms"), show, QStringLiteral("ms"));
        const double exact = bench::medianMs(101, [&] {
            window.Combo1->setEditText(partNo((i++ * 7919) % parts));
            window.Combo1_KeyUp(Qt::Key_Return, 0);
        });
        context.report(QStringLiteral("ledger_exact_lookup_20k_ms"), exact, QStringLiteral("ms"));
    }
    session.closeConnection();
}

// ---------------------------------------------------------------- part archive

// Adds a part with `rows` ledger rows after every existing row (ids beyond the current maximum).
void addBusyPart(bench::Context& context, const QString& part, int rows) {
    // @base is the current maximum id, so the new ids follow every existing row. Balances run 1 to
    // rows, and only the last row, with seq equal to rows, gets the mark.
    context.adminSql(
        QStringLiteral(
            "insert into tb_part(part_no,part_name,location,status,indate,filler) "
            "values('%1','归档零件','A-01','Y','2026-01-01','admin');"
            "set @base=(select max(id) from tb_store);"
            "insert into tb_store(id,part_no,t_date,staff,actions,min_qty,menu,balance,filler,"
            "fill_date,isbalance) select @base+seq,'%1','2026-02-01','clerk01',1,1,'RK',seq,"
            "'clerk01','2026-02-01',if(seq=%2,'Y','N') from seq_1_to_%2;"
            "analyze table tb_store;")
            .arg(part)
            .arg(rows));
}

// The archive's statements as the rules module sends them, over plain ODBC.
void rawArchive(RawConnection& raw, const QByteArray& part) {
    // The fixed stamp and user match the ones moduleArchive passes in partsArchive, so both paths
    // write the same values.
    const QByteArray stamp = "2026-12-12 10:00";
    const QByteArray user = "admin";
    raw.run("set transaction isolation level read committed");
    raw.autocommit(false);
    // Locks the part row, then copies the part and its ledger rows, stamped with time and user,
    // into the _old tables before deleting them, all in one transaction.
    raw.run("select part_no from tb_part where part_no=? for update", {part});
    raw.run("insert into tb_part_old (part_no,part_name,part_desc,goods_model,mk_name,safety_num,"
            "location,status,indate,filler,deldate,whodelete) select part_no,part_name,part_desc,"
            "goods_model,mk_name,safety_num,location,status,indate,filler,?,? from tb_part where "
            "part_no=?",
            {stamp, user, part});
    raw.run("insert into tb_store_old (id,part_no,t_date,staff,actions,min_qty,menu,balance,"
            "filler,fill_date,isbalance,ori_bz,ori_price,ori_bz_rate,local_price,local_money,"
            "aj_rsn,dis_local_money,deldate,whodelete) select id,part_no,t_date,staff,actions,"
            "min_qty,menu,balance,filler,fill_date,isbalance,ori_bz,ori_price,ori_bz_rate,"
            "local_price,local_money,aj_rsn,dis_local_money,?,? from tb_store where part_no=? "
            "order by id",
            {stamp, user, part});
    raw.run("delete from tb_store where part_no=?", {part});
    raw.run("delete from tb_part where part_no=?", {part});
    raw.commit();
    raw.autocommit(true);
}

void partsArchive(bench::Context& context) {
    // Generated with full ledger so each archive runs against the big table.
    generateLedger(context, bench::sized(1000000, 4000), bench::ledgerParts());
    RawConnection raw(context.connectionString);
    const int turns = bench::rounds(7);
    // All parts for both paths are added before timing, so neither path's time includes their
    // insertion; the M parts go to the rules module and the R parts to plain ODBC.
    for (int turn = 0; turn < turns; ++turn) {
        addBusyPart(context, QStringLiteral("PARCH-M%1").arg(turn), bench::sized(10000, 100));
        addBusyPart(context, QStringLiteral("PARCH-R%1").arg(turn), bench::sized(10000, 100));
    }
    const bench::Comparison archive = bench::compareInTurns(
        turns,
        [&](int turn) {
            ledger::archivePart(context.conn, QStringLiteral("PARCH-M%1").arg(turn),
                                QStringLiteral("admin"), QStringLiteral("2026-12-12 10:00"));
        },
        [&](int turn) { rawArchive(raw, QStringLiteral("PARCH-R%1").arg(turn).toUtf8()); });
    context.report(QStringLiteral("parts_archive_10k_1m_ms"), archive.aMs, QStringLiteral("ms"));
    context.report(QStringLiteral("parts_archive_10k_raw_odbc_1m_ms"), archive.bMs,
                   QStringLiteral("ms"));
    context.ratio(QStringLiteral("parts_archive_10k_vs_raw"), archive);
}

bench::Registration saves("ledger_saves", ledgerSaves);
bench::Registration lookup("ledger_ui_lookup", ledgerLookup);
bench::Registration archive("parts_archive", partsArchive);

} // namespace

namespace bench {

// Keeps the current dirty-page setting to restore it at the end.
void waitForPagesWritten(Context& context) {
    const QString pct = context.adminSql(QStringLiteral("select @@innodb_max_dirty_pages_pct"));
    // A limit of 0 pushes the server to write out all dirty pages.
    context.adminSql(QStringLiteral("set global innodb_max_dirty_pages_pct=0"));
    QElapsedTimer waited;
    waited.start();
    // Polls every half second until fewer than 50 pages are dirty, or gives up after 120 seconds.
    while (waited.elapsed() < 120000) {
        const QString dirty = context.adminSql(
            QStringLiteral("select variable_value from information_schema.global_status where "
                           "variable_name='innodb_buffer_pool_pages_dirty'"));
        if (dirty.toLongLong() < 50)
            break;
        QThread::msleep(500);
    }
    context.adminSql(QStringLiteral("set global innodb_max_dirty_pages_pct=%1").arg(pct));
}

// Gives callers outside this file the ledger generator, which is kept in the anonymous namespace
// here.
void generateStockLedger(Context& context, int rows, int partsWithRows) {
    generateLedger(context, rows, partsWithRows);
}

} // namespace bench
