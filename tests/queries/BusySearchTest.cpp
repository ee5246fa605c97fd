#include "QueryFixture.h"

#include "data/Connection.h"
#include "queries/FrmStkStaknnf.h"
#include "report/ReportPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

using testsupport::child;
using testsupport::childAt;
using testsupport::click;

namespace {

class BusySearchTest : public querytest::QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        querytest::loadFixture();
        // A second session holds the ledger locked, so the window's next search waits on it.
        m_blocker.open(testsupport::fixtureConnectionString());
    }
    void lockLedger() {
        m_blocker.execute(data::Statement(QStringLiteral("LOCK TABLES tb_store WRITE")));
    }
    void TearDown() override {
        m_blocker.execute(data::Statement(QStringLiteral("UNLOCK TABLES")));
        m_blocker.close();
        QueryTest::TearDown();
    }
    data::Connection m_blocker;
};

QProgressDialog* busyIndicator() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* busy = qobject_cast<QProgressDialog*>(widget);
            busy && busy->objectName() == QLatin1String("busySearch") && busy->isVisible())
            return busy;
    }
    return nullptr;
}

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
    ASSERT_EQ(window->Result()->recordCount(), 7);
    const data::Recordset* before = window->Result();
    childAt<QRadioButton>(*window, "Option1", 1)->setChecked(true);
    lockLedger();

    bool indicatorShown = false;
    long long runningWhileBusy = -1;
    QTimer::singleShot(1200, [&] {
        QProgressDialog* busy = busyIndicator();
        indicatorShown = busy != nullptr;
        runningWhileBusy = runningSelects();
        if (busy)
            busy->findChild<QPushButton*>()->click();
    });
    QElapsedTimer timer;
    timer.start();
    click(*window, "cmdSch");
    EXPECT_LT(timer.elapsed(), 10000) << "the search returned soon after cancel";
    EXPECT_TRUE(indicatorShown);
    EXPECT_EQ(runningWhileBusy, 1) << "the statement was waiting on the server";
    EXPECT_EQ(runningSelects(), 0) << "and is gone after cancel";
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(window->Result(), before) << "the previous result stays";
    EXPECT_EQ(child<QTableView>(*window, "DataGrid1")->model()->rowCount(), 7);
    EXPECT_EQ(busyIndicator(), nullptr);

    // The connection serves the next search as usual.
    m_blocker.execute(data::Statement(QStringLiteral("UNLOCK TABLES")));
    click(*window, "cmdSch");
    EXPECT_EQ(window->Result()->recordCount(), 2);
}

TEST_F(BusySearchTest, AQuickSearchShowsNoIndicatorAndASlowOneFinishesOnItsOwn) {
    auto window = querytest::openWindow<queries::FrmStkStaknnf>("FrmStkStaknnf");
    bool shownQuick = false;
    QTimer::singleShot(0, [&] { shownQuick = busyIndicator() != nullptr; });
    click(*window, "cmdSch");
    EXPECT_FALSE(shownQuick);

    lockLedger();
    bool shownSlow = false;
    QTimer::singleShot(900, [&] {
        shownSlow = busyIndicator() != nullptr;
        m_blocker.execute(data::Statement(QStringLiteral("UNLOCK TABLES")));
    });
    childAt<QRadioButton>(*window, "Option1", 0)->setChecked(true);
    click(*window, "cmdSch");
    EXPECT_TRUE(shownSlow);
    EXPECT_EQ(window->Result()->recordCount(), 3);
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
    click(*window, "cmdDrjc");
    EXPECT_TRUE(indicatorShown);
    EXPECT_EQ(report::findPreview(QStringLiteral("Drhz")), nullptr);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(runningSelects(), 0);
}

} // namespace
