// The movement list on a 200,000-row result: search to first screen and to count beside the
// command-line client fetching the same statement, the memory the window holds for the result,
// header-click sorting and the workbook export.
#include "Bench.h"
#include "WindowBench.h"

#include "data/DbError.h"
#include "queries/FrmPtSchListMH.h"
#include "queries/QueriesWindows.h"
#include "queries/QueryRules.h"
#include "session/Session.h"
#include "ui/WorkWindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <malloc.h>

namespace {

// The result the list benchmark reads, and the whole ledger of the other.
int listRows() {
    return bench::sized(200000, 3000);
}
int millionRows() {
    return bench::sized(1000000, 5000);
}

void generateLedger(bench::Context& context, int rows) {
    context.adminSql(
        QStringLiteral(
            "delete from tb_store; delete from tb_part;"
            "insert into "
            "tb_part(part_no,part_name,part_desc,goods_model,mk_name,safety_num,location,status,"
            "indate,filler) select concat('P',lpad(seq,6,'0')),"
            " elt(1+seq mod "
            "6,'深沟球轴承','骨架油封','三角带','液压油滤芯','交流接触器','外六角螺栓'),"
            " '规格说明', concat('M-',seq mod 997),"
            " elt(1+seq mod "
            "5,'华东轴承制造有限公司','恒力密封件有限公司','三环传动带厂','科力过滤设备有限公司',"
            "'正德电器有限公司'), seq mod 20, concat(char(65+seq mod 8),'区',1+seq mod "
            "5,'排',1+seq mod 3,'层'),"
            " 'Y', '2026-01-01 08:00:00', 'admin' from seq_1_to_%1;"
            "insert into "
            "tb_store(part_no,t_date,staff,actions,min_qty,menu,balance,filler,fill_date,isbalance,"
            "aj_rsn) select concat('P',lpad(1+seq mod %1,6,'0')), d, s, 1+seq mod 4, 1+seq mod 50,"
            " concat(elt(1+seq mod 4,'RK','CK','TK','TZ'),'2026-',lpad(seq,6,'0')), seq mod 3000, "
            "s, d,"
            " if(seq>%2-%1,'Y','N'), if(seq mod 4=3,'调整原因：盘点差异',null)"
            " from (select seq, elt(1+seq mod 4,'admin','chenjie','liqiang','dkitmuzxw') s,"
            " '2026-01-01' + interval (seq mod 300) day + interval (seq mod 1440) minute d"
            " from seq_1_to_%2) g;"
            "analyze table tb_part, tb_store;")
            .arg(bench::ledgerParts())
            .arg(rows));
}

// Bytes of every value as text, as the server sends it: the raw size of the result.
double rawResultBytes(bench::Context& context, const QString& statement) {
    const QStringList fields{"Part_NO",   "Part_Name",  "actions",     "min_qty",   "balance",
                             "isbalance", "location",   "ref_no",      "fill_date", "staff",
                             "aj_rsn",    "safety_num", "goods_model", "mk_name"};
    QStringList lengths;
    for (const QString& field : fields)
        lengths << QStringLiteral("coalesce(length(%1),0)").arg(field);
    return context
        .adminSql(QStringLiteral("select sum(%1) from (%2) t")
                      .arg(lengths.join(QLatin1Char('+')), statement))
        .toDouble();
}

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// The movement list, shown, with every action chosen.
std::unique_ptr<QWidget> openMovementList(core::Session& session) {
    ui::WindowRequest request(QStringLiteral("FrmPtSchListMH"));
    request.listMode = 3;
    std::unique_ptr<QWidget> window(queries::createWindow(request, session));
    bench::childAt<QRadioButton>(*window, "Option1", 4)->setChecked(true);
    window->resize(1200, 700);
    window->show();
    QApplication::processEvents();
    return window;
}

// From the click on search to the grid painted with the first screen, and on to all rows in
// (the count shown) and painted again.
struct SearchTimes {
    double firstScreenMs = 0;
    double countMs = 0;
};
SearchTimes timedSearch(queries::QueryForm& window, QTableView* grid) {
    const data::Recordset* before = window.Result();
    QElapsedTimer timer;
    timer.start();
    bench::click(window, QStringLiteral("cmdSch"));
    grid->viewport()->repaint();
    SearchTimes times;
    times.firstScreenMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    bench::waitForAllRows(window, before);
    grid->viewport()->repaint();
    times.countMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    return times;
}

void movementList(bench::Context& context) {
    const int expected = listRows();
    generateLedger(context, expected);

    bench::WindowSeams seams;
    core::Session session;
    bench::signInAsAdmin(context, session);

    std::unique_ptr<QWidget> created = openMovementList(session);
    auto* window = static_cast<queries::FrmPtSchListMH*>(created.get());
    QTableView* grid = bench::child<QTableView>(*window, "DataGrid1");

    // Freed memory may stay with the allocator: trim on both sides so the growth is what the
    // window keeps for its result (recordset, grid) and anything the driver did not give back.
    malloc_trim(0);
    const long rssBefore = residentKiB();
    timedSearch(*window, grid);
    malloc_trim(0);
    const long rssAfter = residentKiB();
    const QString statement = window->lastStatement().sql();
    const int rows = window->Result()->recordCount();
    if (rows != expected || !window->lastStatement().params().isEmpty())
        throw data::DbError(QStringLiteral("unexpected result: %1 rows").arg(rows));

    // Alternate the two so that load from elsewhere on the machine hits both alike.
    std::vector<double> cliRuns, firstScreenRuns, countRuns, ratios;
    for (int round = 0; round < bench::rounds(3); ++round) {
        cliRuns.push_back(context.cliFetchMs(statement));
        std::vector<double> first, count;
        for (int run = 0; run < bench::rounds(3); ++run) {
            const SearchTimes times = timedSearch(*window, grid);
            first.push_back(times.firstScreenMs);
            count.push_back(times.countMs);
        }
        firstScreenRuns.push_back(bench::median(first));
        countRuns.push_back(bench::median(count));
        ratios.push_back(countRuns.back() / cliRuns.back());
    }
    data::Recordset alone;
    const double openMs =
        bench::medianMs(3, [&] { alone = context.conn.query(window->lastStatement()); });
    alone = data::Recordset();
    context.report(QStringLiteral("queries_list_200k_search_to_first_screen_ms"),
                   bench::median(firstScreenRuns), QStringLiteral("ms"));
    context.report(QStringLiteral("queries_list_200k_search_to_count_ms"), bench::median(countRuns),
                   QStringLiteral("ms"));
    context.report(QStringLiteral("queries_list_200k_mariadb_cli_fetch_ms"), bench::median(cliRuns),
                   QStringLiteral("ms"));
    context.ratio(QStringLiteral("queries_list_200k_search_vs_cli"), bench::median(ratios));
    context.report(QStringLiteral("queries_list_200k_recordset_open_ms"), openMs,
                   QStringLiteral("ms"));

    const double raw = rawResultBytes(context, statement);
    const auto held = static_cast<double>(window->Result()->memoryBytes());
    context.report(QStringLiteral("queries_list_200k_raw_text_mb"), raw / 1048576.0,
                   QStringLiteral("MB"));
    context.report(QStringLiteral("queries_list_200k_window_result_mb"), held / 1048576.0,
                   QStringLiteral("MB"));
    context.ratio(QStringLiteral("queries_list_200k_window_memory_vs_raw"), held / raw);
    context.report(QStringLiteral("queries_list_200k_process_memory_growth_mb"),
                   static_cast<double>(rssAfter - rssBefore) / 1024.0, QStringLiteral("MB"));

    const int partName = window->Result()->columnIndex(QStringLiteral("Part_Name"));
    const int refNo = window->Result()->columnIndex(QStringLiteral("ref_no"));
    const int quantity = window->Result()->columnIndex(QStringLiteral("min_qty"));
    const int date = window->Result()->columnIndex(QStringLiteral("fill_date"));
    auto sortMs = [&](int column) {
        return bench::medianMs(3, [&] {
            bench::clickHeader(grid, column);
            grid->viewport()->repaint();
        });
    };
    context.report(QStringLiteral("queries_list_200k_header_sort_text_unique_ms"), sortMs(refNo),
                   QStringLiteral("ms"));
    context.report(QStringLiteral("queries_list_200k_header_sort_text_repeated_ms"),
                   sortMs(partName), QStringLiteral("ms"));
    context.report(QStringLiteral("queries_list_200k_header_sort_number_ms"), sortMs(quantity),
                   QStringLiteral("ms"));
    context.report(QStringLiteral("queries_list_200k_header_sort_date_ms"), sortMs(date),
                   QStringLiteral("ms"));

    const double exportMs = bench::medianMs(1, [&] { bench::click(*window, "cmdExl"); });
    if (seams.launcher.opened.isEmpty())
        throw data::DbError(QStringLiteral("the export wrote no workbook"));
    context.report(QStringLiteral("queries_list_200k_export_xlsx_ms"), exportMs,
                   QStringLiteral("ms"));
    context.report(QStringLiteral("queries_list_200k_export_xlsx_file_mb"),
                   static_cast<double>(QFileInfo(seams.launcher.opened).size()) / 1048576.0,
                   QStringLiteral("MB"));
    QDir(QFileInfo(seams.launcher.opened).path()).removeRecursively();

    created.reset();
    session.closeConnection();
}

// How long a search of the whole ledger keeps the clerk waiting for the first screen of rows:
// from the click to the grid painted with rows, and on to the count of all of them.
void movementListMillion(bench::Context& context) {
    const int expected = millionRows();
    generateLedger(context, expected);

    bench::WindowSeams seams;
    core::Session session;
    bench::signInAsAdmin(context, session);

    std::vector<double> firstScreen, complete;
    QString statement;
    for (int run = 0; run < bench::rounds(5); ++run) {
        // A fresh window each run: the rows it waits for are this run's own.
        std::unique_ptr<QWidget> created = openMovementList(session);
        auto* window = static_cast<queries::FrmPtSchListMH*>(created.get());
        const SearchTimes times =
            timedSearch(*window, bench::child<QTableView>(*window, "DataGrid1"));
        if (window->Result()->recordCount() != expected)
            throw data::DbError(
                QStringLiteral("unexpected result: %1 rows").arg(window->Result()->recordCount()));
        firstScreen.push_back(times.firstScreenMs);
        complete.push_back(times.countMs);
        statement = window->lastStatement().sql();
    }
    // Where the wait goes: the server's plan (a filesort holds back the first row however the
    // rows are fetched) and the command-line client fetching the whole result.
    std::fprintf(stderr, "plan:\n%s\n",
                 qPrintable(context.adminSql(QStringLiteral("explain ") + statement)));
    queries::QueryFilter all;
    all.action = 4;
    std::fprintf(
        stderr, "first screen's plan:\n%s\n",
        qPrintable(context.adminSql(
            QStringLiteral("explain ") +
            queries::firstRowsStatement(queries::QueryKind::MovementList, all, 100).sql())));
    context.report(QStringLiteral("queries_movement_list_1m_mariadb_cli_fetch_ms"),
                   context.cliFetchMs(statement), QStringLiteral("ms"));
    std::sort(firstScreen.begin(), firstScreen.end());
    std::sort(complete.begin(), complete.end());
    context.report(QStringLiteral("queries_movement_list_1m_first_screen_ms"),
                   bench::median(firstScreen), QStringLiteral("ms"));
    std::printf("queries_movement_list_1m_first_screen_spread: %.0f..%.0f ms over %zu runs\n",
                firstScreen.front(), firstScreen.back(), firstScreen.size());
    context.report(QStringLiteral("queries_movement_list_1m_search_to_count_ms"),
                   bench::median(complete), QStringLiteral("ms"));
    std::printf("queries_movement_list_1m_search_to_count_spread: %.0f..%.0f ms over %zu runs\n",
                complete.front(), complete.back(), complete.size());
    std::fflush(stdout);

    session.closeConnection();
}

bench::Registration list("queries_movement_list", movementList);
bench::Registration listMillion("queries_movement_list_1m", movementListMillion);

} // namespace
