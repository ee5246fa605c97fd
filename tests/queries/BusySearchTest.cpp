/*
 * Exercises query windows while a search is slow. A second connection holds a write lock on
 * tb_store, so the window's next statement waits on the server. The tests then look for the busy
 * progress dialog, press its button, and count matching statements in the server's process list.
 * The first three tests use the stock summary window: a quick search shows no indicator, and a
 * cancelled search or report leaves the previous result and shows no message. The last two use the
 * movement list, whose rows arrive as a first screen of 100 and then the rest, held back by a hook
 * set with setBeforeRestOfRows.
 */
#include "QueryFixture.h"

#include "data/Connection.h"
#include "queries/FrmPtSchListMH.h"
#include "queries/FrmStkStaknnf.h"
#include "report/ReportPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <future>
#include <thread>

using testsupport::child;
using testsupport::childAt;
using testsupport::click;

namespace {

class BusySearchTest : public querytest::QueryTest {
protected:
    // The fixture data is loaded before the blocker connects, and the blocker stays idle until
    // lockLedger is called.
    void SetUp() override {
        QueryTest::SetUp();
        querytest::loadFixture();
        // A second session holds the ledger locked, so the window's next search waits on it.
        m_blocker.open(testsupport::fixtureConnectionString());
    }
    void lockLedger() {
        m_blocker.execute(data::Statement(QStringLiteral("LOCK TABLES tb_store WRITE")));
    }
    // Unlocks even when the test already did, so a failed test never leaves the lock behind for
    // the next one; UNLOCK TABLES with no lock held is harmless.
    void TearDown() override {
        m_blocker.execute(data::Statement(QStringLiteral("UNLOCK TABLES")));
        m_blocker.close();
        QueryTest::TearDown();
    }
    // A connection of its own: a WRITE lock taken here blocks every other session, including the
    // one the window searches on.
    data::Connection m_blocker;
};

// Looks for the visible top-level progress dialog named busySearch. A null result is how the tests
// tell a quick search, which never shows one, from a slow search.
QProgressDialog* busyIndicator() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* busy = qobject_cast<QProgressDialog*>(widget);
            busy && busy->objectName() == QLatin1String("busySearch") && busy->isVisible())
            return busy;
    }
    return nullptr;
}

// Counts server threads whose current statement contains a fragment of the stock summary's select.
// The second condition excludes this counting query, whose own text also contains the fragment. 1
// means the search is waiting on the lock; 0 means nothing is left running.
long long runningSelects() {
    return testsupport::adminSql(
               QStringLiteral(
                   "select count(*) from information_schema.processlist where "
                   "info like '%sum(a.min_qty) as num%' and info not like '%processlist%'"))
        .trimmed()
        .toLongLong();
}

TEST_F(BusySearchTest, CancelStopsTheStatementOnTheServerAndKeepsTheGrid) {
    auto window = querytest::openWindow<queries::FrmStkStaknnf>("FrmStkStaknnf");
    click(*window, "cmdSch");
    // The seven rows from this unlocked search are the result that must survive the cancel.
    ASSERT_EQ(window->Result()->recordCount(), 7);
    const data::Recordset* before = window->Result();
    // The second option, whose search returns 2 rows once the lock is released.
    childAt<QRadioButton>(*window, "Option1", 1)->setChecked(true);
    lockLedger();

    bool indicatorShown = false;
    long long runningWhileBusy = -1;
    // Runs while the click below is still inside the waiting search. After 1200 ms it records
    // whether the indicator is up and whether the statement is counted on the server, then presses
    // the dialog's push button to cancel.
    QTimer::singleShot(1200, [&] {
        QProgressDialog* busy = busyIndicator();
        indicatorShown = busy != nullptr;
        runningWhileBusy = runningSelects();
        if (busy)
            busy->findChild<QPushButton*>()->click();
    });
    // The click returns only when the search ends; ten seconds bounds how long the cancel may take
    // to unwind.
    QElapsedTimer timer;
    timer.start();
    click(*window, "cmdSch");
    EXPECT_LT(timer.elapsed(), 10000) << "the search returned soon after cancel";
    EXPECT_TRUE(indicatorShown);
    EXPECT_EQ(runningWhileBusy, 1) << "the statement was waiting on the server";
    EXPECT_EQ(runningSelects(), 0) << "and is gone after cancel";
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    // Compares pointers: the very same recordset object is kept, not a copy with equal rows.
    EXPECT_EQ(window->Result(), before) << "the previous result stays";
    EXPECT_EQ(child<QTableView>(*window, "DataGrid1")->model()->rowCount(), 7);
    EXPECT_EQ(busyIndicator(), nullptr);

    // The connection serves the next search as usual.
    m_blocker.execute(data::Statement(QStringLiteral("UNLOCK TABLES")));
    // With the lock gone, the search completes normally and replaces the kept result.
    click(*window, "cmdSch");
    EXPECT_EQ(window->Result()->recordCount(), 2);
}

TEST_F(BusySearchTest, AQuickSearchShowsNoIndicatorAndASlowOneFinishesOnItsOwn) {
    auto window = querytest::openWindow<queries::FrmStkStaknnf>("FrmStkStaknnf");
    bool shownQuick = false;
    // A zero-delay timer fires at the first chance events run; an unlocked search has already
    // finished or never raised the indicator by then.
    QTimer::singleShot(0, [&] { shownQuick = busyIndicator() != nullptr; });
    click(*window, "cmdSch");
    EXPECT_FALSE(shownQuick);

    lockLedger();
    bool shownSlow = false;
    // At 900 ms the search is held by the lock. The timer notes the indicator, then releases the
    // lock itself, so the search completes with no cancel.
    QTimer::singleShot(900, [&] {
        shownSlow = busyIndicator() != nullptr;
        m_blocker.execute(data::Statement(QStringLiteral("UNLOCK TABLES")));
    });
    childAt<QRadioButton>(*window, "Option1", 0)->setChecked(true);
    click(*window, "cmdSch");
    EXPECT_TRUE(shownSlow);
    EXPECT_EQ(window->Result()->recordCount(), 3);
    // The indicator is taken down once the search completes.
    EXPECT_EQ(busyIndicator(), nullptr);
}

TEST_F(BusySearchTest, ASlowReportCanBeCancelledToo) {
    auto window = querytest::openWindow<queries::FrmStkStaknnf>("FrmStkStaknnf");
    click(*window, "cmdSch");
    lockLedger();
    bool indicatorShown = false;
    QTimer::singleShot(900, [&] {
        QProgressDialog* busy = busyIndicator();
        indicatorShown = busy != nullptr;
        if (busy)
            busy->findChild<QPushButton*>()->click();
    });
    // The report command runs its query under the same busy handling. Cancelling it opens no
    // preview named Drhz and shows no error.
    click(*window, "cmdDrjc");
    EXPECT_TRUE(indicatorShown);
    EXPECT_EQ(report::findPreview(QStringLiteral("Drhz")), nullptr);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(runningSelects(), 0);
}

// 150 more movements of part Y100, listed after the fixture's parts: the movement list then
// runs past its first screen. The smallest quantity is the very last row.
void addBusyPart() {
    // Row 150 is the odd one: quantity -5, action 4 and balance flag Y. Every other row has a
    // quantity equal to its seq, 1 to 149. The rows come from MariaDB's sequence table
    // seq_1_to_150, and timestamps step one minute per row.
    testsupport::adminSql(QStringLiteral(
        "INSERT INTO tb_part (part_no, part_name, safety_num, status, indate, filler) VALUES "
        "('Y100','液压油滤芯',1,'Y','2026-12-01 08:00:00','admin');"
        "INSERT INTO tb_store (part_no, staff, actions, min_qty, menu, balance, filler, fill_date,"
        " isbalance) SELECT 'Y100','clerk1', if(seq=150,4,1), if(seq=150,-5,seq), "
        "concat('RK-',seq),"
        " seq, 'clerk1', '2026-12-09 08:00:00' + interval seq minute, if(seq=150,'Y','N')"
        " FROM seq_1_to_150;"));
}

// Lets events run until `done`, for at most ten seconds.
bool waitFor(const std::function<bool()>& done) {
    // Processes events in 20 ms slices so signals from the search reach the window. The last call
    // to done() reports the state at the timeout rather than the loop's reason for stopping.
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Same approach as runningSelects, matched on a fragment of the movement list's statement.
long long runningMovementLists() {
    return testsupport::adminSql(
               QStringLiteral("select count(*) from information_schema.processlist where "
                              "info like '%a.menu AS ref_no%' and info not like '%processlist%'"))
        .trimmed()
        .toLongLong();
}

TEST_F(BusySearchTest, TheFirstScreenShowsWhileTheRestComesThenEverythingCountsAndSorts) {
    addBusyPart();
    auto window = querytest::openWindow<queries::FrmPtSchListMH>("FrmPtSchListMH");
    childAt<QRadioButton>(*window, "Option1", 4)->setChecked(true);
    // The promise gates the hook: reading the rest of the rows blocks in released.wait() until
    // set_value, so the window can be inspected half loaded. A shared_future is used because
    // std::function needs a copyable lambda and a plain future cannot be copied.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    window->setBeforeRestOfRows([released] { released.wait(); });
    auto* grid = child<QTableView>(*window, "DataGrid1");
    auto* label = child<QLabel>(*window, "lblResult");
    const QStringList commands{"cmdSch", "cmdExl", "cmdDrjc"};

    click(*window, "cmdSch");
    // The first screen is in place, but the load has not finished.
    ASSERT_TRUE(window->isLoadingRows());
    EXPECT_EQ(grid->model()->rowCount(), 100) << "one screen, before the rest is read";
    EXPECT_EQ(querytest::gridColumn(*window, 0).first(), QStringLiteral("B2000"));
    EXPECT_FALSE(label->text().contains(QStringLiteral("找到"))) << label->text().toStdString();
    for (const QString& name : commands)
        EXPECT_FALSE(child<QPushButton>(*window, name)->isEnabled()) << name.toStdString();
    // A sort now would order only the 100 rows already shown.
    EXPECT_FALSE(grid->horizontalHeader()->sectionsClickable()) << "no sort of a part result";
    EXPECT_EQ(window->Result(), nullptr) << "export and report have nothing partial to take";

    // Opens the gate; waitFor keeps the event loop running until the window reports the load
    // finished.
    release.set_value();
    ASSERT_TRUE(waitFor([&] { return !window->isLoadingRows(); }));
    ASSERT_NE(window->Result(), nullptr);
    // The 150 added movements plus the fixture's 7 rows for this option make 157.
    EXPECT_EQ(window->Result()->recordCount(), 157);
    EXPECT_EQ(grid->model()->rowCount(), 157);
    EXPECT_EQ(label->text(), QStringLiteral("找到　157 条记录."));
    for (const QString& name : commands)
        EXPECT_TRUE(child<QPushButton>(*window, name)->isEnabled()) << name.toStdString();
    // The sort covers every row: the smallest quantity was the last row, far past the screen.
    testsupport::clickHeader(grid, 3);
    // Column 3 is the quantity; sorted ascending, the -5 from row 150 comes first.
    EXPECT_EQ(querytest::gridColumn(*window, 3).first(), QStringLiteral("-5"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

TEST_F(BusySearchTest, ClosingWhileRowsComeStopsTheSearchAndKeepsThePreviousResult) {
    addBusyPart();
    auto window = querytest::openWindow<queries::FrmPtSchListMH>("FrmPtSchListMH");
    childAt<QRadioButton>(*window, "Option1", 4)->setChecked(true);
    // The part-number filter with XA narrows this first search to 2 rows, which become the result
    // to keep.
    child<QCheckBox>(*window, "chkPartNo")->click();
    child<QComboBox>(*window, "Combo1")->setEditText(QStringLiteral("XA"));
    click(*window, "cmdSch");
    const data::Recordset* before = window->Result();
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(before->recordCount(), 2);

    // Unticked again, so the next search takes in the busy part and loads in two stages.
    child<QCheckBox>(*window, "chkPartNo")->click();
    // The rest waits a moment, long enough for the window to be closed meanwhile.
    window->setBeforeRestOfRows(
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
    click(*window, "cmdSch");
    ASSERT_TRUE(window->isLoadingRows());
    // A new search asked for while rows are still coming must be ignored, leaving the first load
    // running.
    window->rereadRows();
    EXPECT_TRUE(window->isLoadingRows()) << "a second search while rows come is ignored";

    // Closing stops the load at once and discards the partial rows, so the earlier 2-row result
    // and grid remain.
    window->close();
    EXPECT_FALSE(window->isLoadingRows());
    EXPECT_EQ(window->Result(), before);
    EXPECT_EQ(child<QTableView>(*window, "DataGrid1")->model()->rowCount(), 2);
    // The process list shows nothing still reading for the movement list.
    EXPECT_EQ(runningMovementLists(), 0) << "nothing left reading on the server";
    // The session's own connection never carried the search and serves on.
    EXPECT_EQ(
        testsupport::testSession().db().scalar(data::Statement(QStringLiteral("select 1"))).toInt(),
        1);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

} // namespace
