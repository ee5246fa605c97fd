// The totals windows, the stock status and the movement-list report on a generated ledger of
// 1,000,000 rows over 20,000 parts: each search (until all its rows are in) beside the same
// statement fetched by the command-line client, and beside the floor (the grouping alone, ledger
// read in index order).
#include "Bench.h"
#include "WindowBench.h"

#include "data/DbError.h"
#include "queries/QueriesWindows.h"
#include "queries/QueryForm.h"
#include "queries/QueryReports.h"
#include "report/ReportPreview.h"
#include "session/Session.h"
#include "ui/WorkWindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

int ledgerRows() {
    return bench::sized(1000000, 4000);
}
// The movement-list report's rows: the ledger is cut to them.
int reportRows() {
    return bench::sized(200000, 800);
}

// Every part moves in all four ways; the last row of each part is its current row.
void generateLedger(bench::Context& context) {
    context.adminSql(
        QStringLiteral(
            "set foreign_key_checks=0, unique_checks=0;"
            "truncate table tb_store; truncate table tb_part; truncate table tb_part_in_sums;"
            "insert into tb_part(part_no,part_name,part_desc,goods_model,mk_name,safety_num,"
            "location,status,indate,filler) select concat('P',lpad(seq-1,6,'0')),"
            " concat(elt(1+seq mod 4,'深沟球轴承','骨架油封','三角带','液压油滤芯'),seq), '说明',"
            " concat('M-',seq mod 97), '恒力密封件有限公司', if(seq mod 20=0, 30000, 1),"
            " concat(char(65+seq mod 8),'区'), 'Y', '2026-01-01', 'admin' from seq_1_to_%1;"
            "insert into tb_store(id,part_no,t_date,staff,actions,min_qty,menu,balance,filler,"
            "fill_date,isbalance,local_price,local_money) "
            "select seq, part, d, 'clerk01', act, qty, concat('R',seq), "
            "sum(if(act=2,-qty,qty)) over (partition by part order by seq), 'clerk01', d, "
            "if(row_number() over (partition by part order by seq) = count(*) over (partition by "
            "part),'Y','N'), 2.5, 2.5*qty "
            "from (select seq, concat('P',lpad((seq-1) mod %1,6,'0')) part, "
            "  '2026-01-01' + interval (seq div 30) minute d, "
            "  elt(((seq-1) div %1) mod 4 + 1, 1, 2, 3, 4) act, "
            "  elt(((seq-1) div %1) mod 4 + 1, 20, 5, 1, if(((seq-1) div %1) mod 8 = 3, -1, 1)) "
            "qty from seq_1_to_%2) s;"
            "analyze table tb_part, tb_store;")
            .arg(bench::ledgerParts())
            .arg(ledgerRows()));
}

struct Opened {
    std::unique_ptr<QWidget> holder;
    queries::QueryForm* window = nullptr;
};

Opened openWindow(core::Session& session, const char* name) {
    Opened opened;
    opened.holder.reset(
        queries::createWindow(ui::WindowRequest(QString::fromLatin1(name)), session));
    opened.window = static_cast<queries::QueryForm*>(opened.holder.get());
    opened.window->resize(1200, 700);
    opened.window->show();
    QApplication::processEvents();
    return opened;
}

// Temporary tables the server has written to disk, all sessions together: a search reads on a
// link of its own, and nothing else works on the benchmark's server meanwhile.
long long diskTemporaryTables(bench::Context& context) {
    return context
        .adminSql(QStringLiteral("select variable_value from information_schema.global_status "
                                 "where variable_name='CREATED_TMP_DISK_TABLES'"))
        .toLongLong();
}

// Disk temporary tables the server made during `work`, the reading's own left out.
long long diskTemporaryTablesDuring(bench::Context& context, const std::function<void()>& work) {
    const long long first = diskTemporaryTables(context);
    const long long reading = diskTemporaryTables(context) - first;
    const long long before = diskTemporaryTables(context);
    work();
    return diskTemporaryTables(context) - before - reading;
}

// The server's temporary-table limits for new links (each search opens one) while this object
// lives; the set-up's own again afterwards.
class TemporaryTableLimit {
public:
    TemporaryTableLimit(bench::Context& context, qint64 bytes)
        : m_context(context)
        , m_tmp(context.adminSql(QStringLiteral("select @@global.tmp_table_size")).toLongLong())
        , m_heap(context.adminSql(QStringLiteral("select @@global.max_heap_table_size"))
                     .toLongLong()) {
        set(bytes, bytes);
    }
    ~TemporaryTableLimit() {
        try {
            set(m_tmp, m_heap);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "temporary-table limits not restored: %s\n", error.what());
        }
    }
    TemporaryTableLimit(const TemporaryTableLimit&) = delete;
    TemporaryTableLimit& operator=(const TemporaryTableLimit&) = delete;

private:
    void set(qint64 tmp, qint64 heap) {
        m_context.adminSql(QStringLiteral("set global tmp_table_size=%1, max_heap_table_size=%2")
                               .arg(tmp)
                               .arg(heap));
    }
    bench::Context& m_context;
    qint64 m_tmp;
    qint64 m_heap;
};

// The window's search (to all its rows) beside the command-line client fetching the same
// statement, alternated so that load from elsewhere on the machine hits both alike.
struct Timing {
    double windowMs;
    double cliMs;
    double ratio;
};
Timing compare(bench::Context& context, queries::QueryForm& window, const QString& sql) {
    std::vector<double> windows, clis, ratios;
    QTableView* grid = bench::child<QTableView>(window, "DataGrid1");
    for (int round = 0; round < bench::rounds(3); ++round) {
        clis.push_back(context.cliFetchMs(sql));
        windows.push_back(bench::medianMs(1, [&] {
            bench::searchAll(window);
            grid->viewport()->repaint();
        }));
        ratios.push_back(windows.back() / clis.back());
    }
    return {bench::median(windows), bench::median(clis), bench::median(ratios)};
}

void totals(bench::Context& context) {
    generateLedger(context);
    bench::WindowSeams seams;
    core::Session session;
    bench::signInAsAdmin(context, session);

    // The floor: the grouping alone, the ledger read in the order of its covering index.
    const QString floorSql = QStringLiteral(
        "select a.part_no, b.part_name, a.actions, sum(a.min_qty) from tb_store a straight_join "
        "tb_part b on b.part_no=a.part_no group by a.part_no, a.actions");

    struct Window {
        const char* name;
        const char* metric;
    };
    for (const Window& w : {Window{"FrmStkStaknnf", "queries_totals_1m"},
                            Window{"FrmMoneySchTotalMH", "queries_money_totals_1m"}}) {
        Opened opened = openWindow(session, w.name);
        bench::childAt<QRadioButton>(*opened.window, "Option1", 4)->setChecked(true);
        const long long disk =
            diskTemporaryTablesDuring(context, [&] { bench::searchAll(*opened.window); });
        const QString sql = opened.window->lastStatement().sql();
        std::printf("%s: %d groups; plan:\n%s\n", w.name, opened.window->Result()->recordCount(),
                    qPrintable(context.adminSql(QStringLiteral("explain ") + sql)));
        const Timing t = compare(context, *opened.window, sql);
        const QString m = QString::fromLatin1(w.metric);
        context.report(m + QStringLiteral("_search_ms"), t.windowMs, QStringLiteral("ms"));
        context.report(m + QStringLiteral("_mariadb_cli_ms"), t.cliMs, QStringLiteral("ms"));
        context.ratio(m + QStringLiteral("_vs_cli"), t.ratio);
        context.report(m + QStringLiteral("_disk_temporary_tables"), static_cast<double>(disk),
                       QStringLiteral("tables"));
        if (QLatin1String(w.name) == QLatin1String("FrmStkStaknnf")) {
            std::vector<double> ratios;
            for (int round = 0; round < bench::rounds(3); ++round) {
                const double floorMs = context.cliFetchMs(floorSql);
                const double windowMs =
                    bench::medianMs(1, [&] { bench::searchAll(*opened.window); });
                ratios.push_back(windowMs / floorMs);
            }
            context.report(QStringLiteral("queries_totals_1m_floor_cli_ms"),
                           context.cliFetchMs(floorSql), QStringLiteral("ms"));
            context.ratio(QStringLiteral("queries_totals_1m_vs_floor"), bench::median(ratios));
            // The same search under the server's default temporary-table limit (16 MB).
            const TemporaryTableLimit limit(context, 16777216);
            double searchMs = 0;
            const long long disk16 = diskTemporaryTablesDuring(context, [&] {
                searchMs = bench::medianMs(3, [&] { bench::searchAll(*opened.window); });
            });
            context.report(QStringLiteral("queries_totals_1m_default_tmp_limit_search_ms"),
                           searchMs, QStringLiteral("ms"));
            context.report(QStringLiteral("queries_totals_1m_default_tmp_limit_disk_tables"),
                           static_cast<double>(disk16), QStringLiteral("tables"));
        }
    }

    {
        Opened opened = openWindow(session, "FrmPtSchTotalMH");
        bench::searchAll(*opened.window);
        const Timing t = compare(context, *opened.window, opened.window->lastStatement().sql());
        context.report(QStringLiteral("queries_stock_status_20k_search_ms"), t.windowMs,
                       QStringLiteral("ms"));
        context.ratio(QStringLiteral("queries_stock_status_20k_vs_cli"), t.ratio);
    }

    // The movement-list report over 200,000 rows: the first page shown, then every page saved.
    // The window prints only a whole result, so the search's rows are all in first.
    context.adminSql(QStringLiteral("delete from tb_store where id>%1").arg(reportRows()));
    {
        Opened opened = openWindow(session, "FrmPtSchListMH");
        bench::childAt<QRadioButton>(*opened.window, "Option1", 4)->setChecked(true);
        bench::searchAll(*opened.window);
        QElapsedTimer timer;
        timer.start();
        bench::click(*opened.window, "cmdDrjc");
        QApplication::processEvents();
        const double firstPageMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        report::ReportPreview* preview = report::findPreview(QStringLiteral("Drkmx"));
        if (!preview)
            throw data::DbError(QStringLiteral("no Drkmx preview"));
        const int rows = preview->report().dataSource().recordCount();
        if (rows != reportRows())
            throw data::DbError(QStringLiteral("the Drkmx report has %1 rows").arg(rows));
        context.report(QStringLiteral("queries_report_drkmx_200k_rows"), rows,
                       QStringLiteral("rows"));
        context.report(QStringLiteral("queries_report_drkmx_200k_first_page_ms"), firstPageMs,
                       QStringLiteral("ms"));
        // Laying out every band again (no statement, no painting): what on-demand layout would
        // save.
        context.report(QStringLiteral("queries_report_drkmx_200k_layout_all_pages_ms"),
                       bench::medianMs(3,
                                       [&] {
                                           preview->report().invalidate();
                                           preview->report().pageCount();
                                       }),
                       QStringLiteral("ms"));
        QTemporaryDir out;
        timer.restart();
        if (!preview->report().savePdf(out.filePath(QStringLiteral("Drkmx.pdf"))))
            throw data::DbError(QStringLiteral("the Drkmx report was not saved"));
        context.report(QStringLiteral("queries_report_drkmx_200k_save_pdf_ms"),
                       static_cast<double>(timer.nsecsElapsed()) / 1e6, QStringLiteral("ms"));
        context.report(QStringLiteral("queries_report_drkmx_200k_pages"),
                       preview->report().pageCount(), QStringLiteral("pages"));
    }

    session.closeConnection();
}

bench::Registration registration("queries_totals", totals);

} // namespace
