// The ledger self-check over a generated ledger of a million rows beside one count(*) over the
// same table, and the repair of a 100,000-row part beside its own statements run bare.
#include "Bench.h"

#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Recordset.h"
#include "ledger/LedgerCheck.h"

#include <algorithm>
#include <vector>

namespace {

const QString kBusyPart = QStringLiteral("BUSY01");

// A 100,000-row part after every other row: stock-ins and stock-outs of 1 in turn.
void appendBusyPart(bench::Context& context) {
    context.adminSql(
        QStringLiteral(
            "insert into tb_part(part_no,part_name,safety_num,status) values "
            "('%1','繁忙零件',1,'Y');"
            "set @base=(select coalesce(max(id),0) from tb_store);"
            "insert into tb_store(id,part_no,staff,actions,min_qty,menu,balance,isbalance) "
            "select @base+seq, '%1', 'clerk01', if(seq mod 2=1,1,2), 1, concat('B',seq),"
            " seq mod 2, if(seq=%2,'Y','N') from seq_1_to_%2;"
            "analyze table tb_part, tb_store;")
            .arg(kBusyPart)
            .arg(bench::sized(100000, 200)));
}

// Every balance of the busy part one too high: a repair re-chains all of its rows.
void breakBusyPart(bench::Context& context) {
    context.adminSql(
        QStringLiteral("update tb_store set balance=balance+1 where part_no='%1'").arg(kBusyPart));
}

// The repair's own statements, bare: re-chain and mark in one transaction.
void rawRepair(data::Connection& conn) {
    data::Transaction transaction(conn);
    conn.execute(data::Statement::of(
        QStringLiteral(
            "update tb_store s join (select id, sum(if(actions=2, -coalesce(min_qty,0),"
            " coalesce(min_qty,0))) over (order by id) as expected from tb_store where part_no=?)"
            " x on x.id = s.id set s.balance = x.expected"
            " where s.part_no=? and not (s.balance <=> x.expected)"),
        kBusyPart, kBusyPart));
    const QVariant lastId = conn.scalar(data::Statement::of(
        QStringLiteral("select max(id) from tb_store where part_no=?"), kBusyPart));
    conn.execute(data::Statement::of(
        QStringLiteral("update tb_store set isbalance=if(id=?,'Y','N') where part_no=?"
                       " and ((isbalance='Y' and id<>?) or (id=? and isbalance<>'Y'))"),
        lastId, kBusyPart, lastId, lastId));
    transaction.commit();
}

// Parts that get a new posting in each round of the incremental check: half of them.
int newPostings() {
    return bench::ledgerParts() / 2;
}

// 10,000 new stock-ins, one for each of 10,000 parts, as postings would add them.
void appendPostings(bench::Context& context) {
    const QString below = QStringLiteral("P%1").arg(newPostings(), 6, 10, QLatin1Char('0'));
    context.adminSql(
        QStringLiteral(
            "set @h=(select max(id) from tb_store);"
            "create temporary table bench_new as"
            " select part_no, balance from tb_store where isbalance='Y' and part_no < '%1';"
            "update tb_store set isbalance='N' where isbalance='Y' and part_no < '%1';"
            "insert into tb_store(id,part_no,t_date,staff,actions,min_qty,menu,balance,filler,"
            "fill_date,isbalance,ori_bz,ori_price,ori_bz_rate,local_price,local_money)"
            " select @h + row_number() over (order by part_no), part_no, now(), 'clerk01', 1, 3,"
            " 'INC', balance+3, 'clerk01', now(), 'Y', '人民币', 2.5, 1, 2.5, 7.5 from bench_new;"
            "drop temporary table bench_new;")
            .arg(below));
}

// The check after each of three rounds of 10,000 postings reads only what is newer.
void incrementalCheck(bench::Context& context) {
    std::vector<double> runs;
    for (int round = 0; round < bench::rounds(3); ++round) {
        appendPostings(context);
        // Postings come over hours; the check should not pay for the server writing out ten
        // thousand rows added a moment before.
        bench::waitForPagesWritten(context);
        runs.push_back(bench::medianMs(1, [&] {
            const ledger::IncrementalCheck check = ledger::runIncrementalLedgerCheck(
                context.conn, QStringLiteral("admin"), QStringLiteral("2026-12-13 00:00:00"));
            if (check.full || !check.found.empty() || check.partsRead != newPostings())
                throw data::DbError(QStringLiteral("unexpected incremental check: %1 parts read")
                                        .arg(check.partsRead));
        }));
    }
    std::sort(runs.begin(), runs.end());
    context.report(QStringLiteral("ledger_check_incremental_10k_ms"), bench::median(runs),
                   QStringLiteral("ms"));
    context.report(QStringLiteral("ledger_check_incremental_10k_spread_ms"),
                   runs.back() - runs.front(), QStringLiteral("ms"));
}

void ledgerCheckBench(bench::Context& context) {
    bench::generateStockLedger(context, bench::sized(1000000, 4000), bench::ledgerParts());
    const double checkMs = bench::medianMs(3, [&] {
        ledger::runLedgerCheck(context.conn, QStringLiteral("admin"),
                               QStringLiteral("2026-12-13 00:00:00"));
    });
    const double countMs = bench::medianMs(3, [&] {
        context.conn.scalar(data::Statement(QStringLiteral("select count(*) from tb_store")));
    });
    context.report(QStringLiteral("ledger_check_1m_ms"), checkMs, QStringLiteral("ms"));
    context.report(QStringLiteral("ledger_check_count_1m_ms"), countMs, QStringLiteral("ms"));
    context.ratio(QStringLiteral("ledger_check_1m_vs_count"), checkMs / countMs);
    incrementalCheck(context);

    appendBusyPart(context);
    // The two repairs take turns, each on a freshly broken part: run one after the other, the
    // first would also pay for the server still writing out the appended rows.
    std::vector<double> repairRuns;
    std::vector<double> rawRuns;
    for (int i = 0; i < bench::rounds(5); ++i) {
        breakBusyPart(context);
        repairRuns.push_back(bench::medianMs(1, [&] {
            ledger::repairPartLedger(context.conn, kBusyPart, QStringLiteral("admin"),
                                     QStringLiteral("2026-12-13 00:00:00"));
        }));
        breakBusyPart(context);
        rawRuns.push_back(bench::medianMs(1, [&] { rawRepair(context.conn); }));
    }
    const double repairMs = bench::median(repairRuns);
    const double rawMs = bench::median(rawRuns);
    context.report(QStringLiteral("ledger_repair_100k_ms"), repairMs, QStringLiteral("ms"));
    context.report(QStringLiteral("ledger_repair_100k_raw_ms"), rawMs, QStringLiteral("ms"));
    context.ratio(QStringLiteral("ledger_repair_100k_vs_raw"), repairMs / rawMs);
}

bench::Registration check("ledger_check", ledgerCheckBench);

} // namespace
