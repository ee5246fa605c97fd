/*
 * Holds the benchmark harness: the registry, the Context's printing and administrator helpers, the
 * timing helpers, and main. Each benchmark is a static Registration that puts its function into a
 * std::map before main runs, so benchmarks run sorted by name. main checks the names asked for,
 * opens one shared connection, runs each chosen benchmark in turn, and reopens that connection
 * after any failure so that later benchmarks still report. Figures go to stdout, flushed line by
 * line; progress and errors go to stderr; the exit code is 0, 1 or 2.
 */
#include "Bench.h"

#include "base/Passwords.h"
#include "users/UserRules.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace bench {

// Collects every descendant with that object name, then keeps only those whose meta-object casts
// to the wanted type. With index -1 exactly one match is required. For example, two
// QAbstractButtons named the same throw "… has 2 QAbstractButton named …".
QObject* findNamed(const QObject& parent, const QString& name, const QMetaObject& type, int index) {
    QList<QObject*> found;
    for (QObject* candidate : parent.findChildren<QObject*>(name)) {
        if (type.cast(candidate))
            found << candidate;
    }
    // Index -1 means the name must be unique; a count of 0 or 2 or more falls through to the
    // throw.
    if (index < 0 && found.size() == 1)
        return found.front();
    // A control array's member is picked by its position in findChildren's order.
    if (index >= 0 && index < found.size())
        return found[index];
    throw std::runtime_error(QStringLiteral("%1 has %2 %3 named %4")
                                 .arg(parent.objectName())
                                 .arg(found.size())
                                 .arg(QString::fromLatin1(type.className()), name)
                                 .toStdString());
}

void click(const QObject& parent, const QString& name) {
    child<QAbstractButton>(parent, name)->click();
}

void clickHeader(QTableView* grid, int column) {
    // Emits the header's signal directly, with no mouse event, so only what is connected to
    // sectionClicked reacts.
    emit grid->horizontalHeader()->sectionClicked(column);
}

namespace {

// A function-local static is built on first use, so Registration objects in other translation
// units, made during static initialization, find it ready whatever their order.
std::map<std::string, Function>& registry() {
    static std::map<std::string, Function> functions;
    return functions;
}

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

// The server's administrator is the operating-system user that owns it, over the socket.
QString serverOwner() {
    // Looks up the effective user's name; "root" is used when the password database has no entry
    // for it.
    const passwd* entry = getpwuid(geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QStringLiteral("root");
}

// --no-defaults keeps option files out; TCP to the loopback address with the test account makes
// the client's fetch follow the same network path as the program's link.
QStringList tcpClientArgs() {
    return {QStringLiteral("--no-defaults"),
            QStringLiteral("--protocol=TCP"),
            QStringLiteral("-h127.0.0.1"),
            QStringLiteral("-P") + env("KORVANE_TEST_PORT"),
            QStringLiteral("-u") + env("KORVANE_TEST_UID"),
            QStringLiteral("-p") + env("KORVANE_TEST_PWD"),
            QStringLiteral("zeverave")};
}

} // namespace

Registration::Registration(const char* name, Function function) {
    // emplace leaves an existing entry in place, so a second benchmark with the same name is
    // dropped.
    registry().emplace(name, std::move(function));
}

void Context::report(const QString& name, double value, const QString& unit) const {
    // %.3g keeps three significant figures, so 1234.5 prints as 1.23e+03. The flush makes each
    // figure visible even if a later benchmark crashes.
    std::printf("%s: %.3g %s\n", qPrintable(name), value, qPrintable(unit));
    std::fflush(stdout);
}

void Context::ratio(const QString& name, double value) const {
    // Two decimals: 0.847 prints as "0.85x".
    std::printf("%s_ratio: %.2fx\n", qPrintable(name), value);
    std::fflush(stdout);
}

void Context::ratio(const QString& name, const Comparison& comparison) const {
    ratio(name, comparison.ratio);
    std::printf("%s_spread: %.2fx..%.2fx over %d turns\n", qPrintable(name), comparison.lowRatio,
                comparison.highRatio, comparison.turns);
    std::fflush(stdout);
}

QString Context::adminSql(const QString& sql) const {
    // The SQL goes to the client's stdin, so several semicolon-separated statements run in one
    // process. -N drops column names and -B gives tab-separated rows, so a single-value query
    // returns just that value.
    QProcess process;
    process.start(QStringLiteral("mariadb"),
                  {QStringLiteral("--no-defaults"),
                   QStringLiteral("--socket=") + env("KORVANE_TEST_SOCKET"),
                   QStringLiteral("-u") + serverOwner(), QStringLiteral("-N"), QStringLiteral("-B"),
                   QStringLiteral("zeverave")});
    process.write(sql.toUtf8());
    process.closeWriteChannel();
    // No timeout: a long generation or ANALYZE is waited for.
    process.waitForFinished(-1);
    // Either a crash or a non-zero exit counts as refusal, and the client's stderr becomes the
    // message.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("admin SQL failed: " +
                                 process.readAllStandardError().trimmed().toStdString());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

double Context::cliFetchMs(const QString& sql) const {
    QStringList args = tcpClientArgs();
    args << QStringLiteral("-N") << QStringLiteral("-B") << QStringLiteral("-e") << sql;
    // Each run starts a new client process, so the time includes process start and connecting.
    // Output goes to the null device so printing rows is not timed. The result is the median of 3
    // runs, or 1 in a tiny run.
    return medianMs(3, [&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("mariadb"), args);
        process.waitForFinished(-1);
    });
}

namespace {

double quantile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    // Nearest rank: the index is q·(n−1) rounded. With 4 values, q=0.5 gives 1.5+0.5 → index 2,
    // and q=0.25 gives 0.75+0.5 → index 1.
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

double timedMs(const std::function<void(int)>& work, int turn) {
    QElapsedTimer timer;
    timer.start();
    work(turn);
    // Nanoseconds are divided down to fractional milliseconds so that sub-millisecond work still
    // registers.
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

Comparison compareInTurns(int turns, const std::function<void(int)>& a,
                          const std::function<void(int)>& b) {
    // In a tiny run this is one turn whatever was asked.
    turns = rounds(turns);
    std::vector<double> aMs;
    std::vector<double> bMs;
    std::vector<double> ratios;
    for (int turn = 0; turn < turns; ++turn) {
        double first = 0;
        double second = 0;
        // Even turns run a first and odd turns run b first, so each way leads in half the turns.
        if (turn % 2 == 0) {
            first = timedMs(a, turn);
            second = timedMs(b, turn);
        } else {
            second = timedMs(b, turn);
            first = timedMs(a, turn);
        }
        aMs.push_back(first);
        bMs.push_back(second);
        // The ratio is taken within the turn. For example a=12 ms and b=10 ms give 1.2 for that
        // turn whatever the machine did in other turns.
        ratios.push_back(first / second);
    }
    return {quantile(aMs, 0.5),     quantile(bMs, 0.5),     quantile(ratios, 0.5),
            quantile(ratios, 0.25), quantile(ratios, 0.75), turns};
}

double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    runs = rounds(runs);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return median(std::move(times));
}

double median(std::vector<double> values) {
    if (values.empty())
        throw std::logic_error("the median of no runs");
    std::sort(values.begin(), values.end());
    // With an even count this is the upper middle: {1,2,3,4} gives 3. The vector is a copy, so the
    // caller's order is untouched.
    return values[values.size() / 2];
}

bool tiny() {
    // Read once and cached. Any non-zero integer turns it on; unset or non-numeric reads as 0.
    static const bool on = qEnvironmentVariableIntValue("KORVANE_BENCH_TINY") != 0;
    return on;
}

int sized(int full, int small) {
    return tiny() ? small : full;
}

int rounds(int full) {
    return tiny() ? 1 : full;
}

int ledgerParts() {
    return sized(20000, 400);
}

std::unique_ptr<data::Connection> userLink(Context& context, const QString& userId,
                                           core::Role role) {
    // The password the user would type; both the stored password and the login derive from it
    // through accountPassword.
    const QString typed = QStringLiteral("bench-") + userId;
    // Our own constants: nothing from outside reaches this text.
    context.adminSql(
        QStringLiteral("INSERT INTO tb_user (user_id, user_name, status, role) VALUES "
                       "('%1', '%1', 'Y', %2) ON DUPLICATE KEY UPDATE status='Y', role=%2;"
                       "CALL korvane_set_password('%1', '%3')")
            .arg(userId)
            .arg(static_cast<int>(role))
            .arg(core::accountPassword(typed)));
    // The account to sign in with is read back from the user's row rather than built here.
    const QString account = context.adminSql(
        QStringLiteral("SELECT db_account FROM tb_user WHERE user_id='%1'").arg(userId));
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    auto link = std::make_unique<data::Connection>();
    link->open(data::Connection::connectionString(env.value(QStringLiteral("KORVANE_TEST_DSN")),
                                                  env.value(QStringLiteral("KORVANE_TEST_SERVER")),
                                                  account, core::accountPassword(typed)));
    // The role is taken up on the link as the login does, so the server judges the statements
    // under that role.
    link->setSessionRole(users::databaseRole(role));
    return link;
}

} // namespace bench

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Drops the program's own name; what remains are benchmark names.
    const QStringList wanted = QApplication::arguments().mid(1);
    for (const QString& name : wanted) {
        // Every name is checked before connecting, so a mistyped name stops the run with code 2
        // and runs nothing.
        if (bench::registry().count(name.toStdString()) == 0) {
            std::fprintf(stderr, "no benchmark named %s\n", qPrintable(name));
            return 2;
        }
    }
    if (bench::tiny())
        std::fprintf(stderr, "tiny run: every benchmark once on a tiny ledger; the figures mean "
                             "nothing\n");
    data::Connection conn;
    const QString connectionString = data::Connection::connectionString(
        qEnvironmentVariable("KORVANE_TEST_DSN"), qEnvironmentVariable("KORVANE_TEST_SERVER"),
        qEnvironmentVariable("KORVANE_TEST_UID"), qEnvironmentVariable("KORVANE_TEST_PWD"));
    try {
        // Without the shared connection no benchmark can run, so the run ends with code 1.
        conn.open(connectionString);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "no connection: %s\n", error.what());
        return 1;
    }
    bench::Context context{conn, connectionString};
    // One benchmark failing must not cost the figures of those after it.
    QStringList failed;
    // Runs in the map's key order. An empty list of wanted names runs all.
    for (auto& [name, function] : bench::registry()) {
        const QString benchmark = QString::fromStdString(name);
        if (!wanted.isEmpty() && !wanted.contains(benchmark))
            continue;
        std::fprintf(stderr, "-- %s\n", name.c_str());
        try {
            function(context);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "benchmark %s failed: %s\n", name.c_str(), error.what());
            failed << benchmark;
        } catch (...) {
            std::fprintf(stderr, "benchmark %s failed\n", name.c_str());
            failed << benchmark;
        }
        // A failure may leave the shared link inside a transaction or broken: the next
        // benchmark starts on a fresh one.
        if (failed.contains(benchmark)) {
            try {
                // If the link cannot be reopened the remaining benchmarks could not run, so the
                // run ends here.
                context.conn.reopen();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "no connection: %s\n", error.what());
                return 1;
            }
        }
    }
    // Any failed benchmark makes the exit code 1 after all others have reported.
    if (!failed.isEmpty()) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(failed.join(QLatin1Char(' '))));
        return 1;
    }
    return 0;
}
