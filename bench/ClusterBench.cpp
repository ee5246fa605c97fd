// Postings per second from 8 clients on one server and on the three-node cluster, the same
// workload in the same run, and how often the cluster made a unit run again (a conflict between
// nodes, certified at commit). On the cluster also what the causal start costs: postings per
// second and the time of a refused stock-out, with it for refused units only (the program's way),
// for every unit, and never.
#include "Bench.h"

#include "data/Connection.h"
#include "data/DbError.h"
#include "data/UnitOfWork.h"
#include "ledger/Posting.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <iostream>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kClients = 8;
constexpr int kParts = 20;

int postingsEach() {
    return bench::sized(150, 5);
}

QString partNumber(int index) {
    return QStringLiteral("BP-%1").arg(index, 2, 10, QLatin1Char('0'));
}

// The bench's parts, registered afresh with no rows; waits until `readers` see them.
void prepareParts(const QString& writer, const std::vector<QString>& readers) {
    data::Connection conn;
    conn.open(writer);
    conn.execute(data::Statement(QStringLiteral("delete from tb_store where part_no like 'BP-%'")));
    conn.execute(data::Statement(QStringLiteral("delete from tb_part where part_no like 'BP-%'")));
    for (int i = 0; i < kParts; ++i) {
        ledger::NewPart part;
        part.partNo = partNumber(i);
        part.partName = QStringLiteral("压测零件");
        part.userId = QStringLiteral("admin");
        ledger::insertPart(conn, part);
    }
    for (const QString& reader : readers) {
        data::Connection other;
        other.open(reader);
        const data::Statement count(
            QStringLiteral("select count(*) from tb_part where part_no like 'BP-%'"));
        for (int i = 0; i < 500 && other.scalar(count).toInt() < kParts; ++i)
            QThread::msleep(10);
    }
}

struct Throughput {
    double perSecond = 0;
    int saved = 0;
    int failed = 0;
    long long reruns = 0;
};

// kClients clients, client i on links[i % size], each posting postingsEach() stock-ins and
// stock-outs to random parts of the bench's.
Throughput
postFrom(const std::vector<QString>& links,
         data::Connection::CausalStart causal = data::Connection::CausalStart::OnRefusal) {
    prepareParts(links.front(), links);
    std::atomic<int> saved{0};
    std::atomic<int> failed{0};
    std::atomic<int> ready{0};
    const long long rerunsBefore = data::unitReruns();
    const int postings = postingsEach();
    QElapsedTimer timer;
    std::vector<std::thread> clients;
    // An exception may not leave a thread: the first one is thrown again after the join.
    std::mutex failureMutex;
    std::exception_ptr clientFailure;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            data::Connection conn;
            try {
                conn.open(links[static_cast<size_t>(c) % links.size()]);
                conn.setCausalStart(causal);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureMutex);
                if (!clientFailure)
                    clientFailure = std::current_exception();
            }
            // Counted as ready even without a link, so that the others do not wait for ever.
            if (++ready == kClients)
                timer.start();
            while (ready < kClients)
                std::this_thread::yield();
            if (!conn.isOpen())
                return;
            std::mt19937 random(static_cast<unsigned>(c + 1));
            for (int i = 0; i < postings; ++i) {
                ledger::Posting posting;
                posting.partNo = partNumber(static_cast<int>(random() % kParts));
                posting.userId = QStringLiteral("clerk%1").arg(c);
                posting.reference = QStringLiteral("B%1-%2").arg(c).arg(i);
                posting.action = random() % 3 ? ledger::Action::StockIn : ledger::Action::StockOut;
                posting.quantity = *core::Quantity::of(1 + static_cast<int>(random() % 5));
                if (posting.action == ledger::Action::StockIn) {
                    posting.currency = QStringLiteral("人民币");
                    posting.rate = *core::Money::parse(QStringLiteral("1"), 6);
                    posting.price = *core::Money::parse(QStringLiteral("2"), 4);
                    posting.localPrice = *core::Money::parse(QStringLiteral("2"));
                    posting.localMoney = *posting.localPrice.times(posting.quantity);
                }
                try {
                    ledger::postMovement(conn, posting);
                    ++saved;
                } catch (const data::DbError&) {
                    ++failed;
                }
            }
        });
    }
    for (std::thread& client : clients)
        client.join();
    if (clientFailure)
        std::rethrow_exception(clientFailure);
    Throughput result;
    result.perSecond = 1000.0 * (saved + failed) / std::max<qint64>(1, timer.elapsed());
    result.saved = saved;
    result.failed = failed;
    result.reruns = data::unitReruns() - rerunsBefore;
    return result;
}

// Median milliseconds of a stock-out refused for want of stock on one node.
double refusalMs(const QString& link, data::Connection::CausalStart causal) {
    data::Connection conn;
    conn.open(link);
    conn.setCausalStart(causal);
    ledger::Posting posting;
    posting.action = ledger::Action::StockOut;
    posting.partNo = partNumber(0);
    posting.quantity = *core::Quantity::of(30000);
    posting.userId = QStringLiteral("clerk");
    return bench::medianMs(51, [&] { ledger::postMovement(conn, posting); });
}

void clusterBench(bench::Context& context) {
    if (qEnvironmentVariable("KORVANE_CLUSTER_UID").isEmpty()) {
        std::cout << "cluster_postings: skipped (no cluster: KORVANE_CLUSTER_UID is not set)"
                  << std::endl;
        return;
    }
    std::vector<QString> nodes;
    for (int node = 1; node <= 3; ++node)
        nodes.push_back(data::Connection::connectionString(
            QStringLiteral("zuvado%1").arg(node), QStringLiteral("127.0.0.1"),
            qEnvironmentVariable("KORVANE_CLUSTER_UID"),
            qEnvironmentVariable("KORVANE_CLUSTER_PWD")));

    const Throughput single = postFrom({context.connectionString});
    const Throughput cluster = postFrom(nodes);
    const int attempts = kClients * postingsEach();
    context.report(QStringLiteral("postings_8_clients_one_server_per_s"), single.perSecond,
                   QStringLiteral("postings/s"));
    context.report(QStringLiteral("postings_8_clients_cluster_per_s"), cluster.perSecond,
                   QStringLiteral("postings/s"));
    context.ratio(QStringLiteral("postings_cluster_vs_one_server"),
                  cluster.perSecond / single.perSecond);
    context.report(QStringLiteral("cluster_reruns_per_100_postings"),
                   100.0 * static_cast<double>(cluster.reruns) / attempts,
                   QStringLiteral("reruns"));
    context.report(QStringLiteral("cluster_postings_given_up"), cluster.failed,
                   QStringLiteral("of %1").arg(attempts));
    context.report(QStringLiteral("one_server_reruns_per_100_postings"),
                   100.0 * static_cast<double>(single.reruns) / attempts, QStringLiteral("reruns"));

    // The causal start: only for refused units (the program's way), for every unit, for none.
    using Causal = data::Connection::CausalStart;
    const Throughput always = postFrom(nodes, Causal::Always);
    const Throughput never = postFrom(nodes, Causal::Never);
    context.report(QStringLiteral("postings_8_clients_cluster_causal_every_unit_per_s"),
                   always.perSecond, QStringLiteral("postings/s"));
    context.report(QStringLiteral("postings_8_clients_cluster_never_causal_per_s"), never.perSecond,
                   QStringLiteral("postings/s"));
    context.ratio(QStringLiteral("postings_cluster_causal_on_refusal_vs_never"),
                  cluster.perSecond / never.perSecond);
    context.ratio(QStringLiteral("postings_cluster_causal_every_unit_vs_never"),
                  always.perSecond / never.perSecond);
    context.report(QStringLiteral("cluster_refusal_ms"), refusalMs(nodes[1], Causal::OnRefusal),
                   QStringLiteral("ms"));
    context.report(QStringLiteral("cluster_refusal_never_causal_ms"),
                   refusalMs(nodes[1], Causal::Never), QStringLiteral("ms"));
}

bench::Registration cluster("cluster_postings", clusterBench);

} // namespace
