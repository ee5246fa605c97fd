// The subsystems together: menus open the real windows, the catalogue hands a part to a posting
// window, and a posting switches the main window's warning.
#include "../mainwindow/MainFixture.h"

#include "ledger/FrmPtOUT.h"
#include "queries/FrmSchInfoINa.h"
#include "queries/QueryForm.h"
#include "ui/WorkWindows.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using testsupport::child;
using testsupport::childAt;

namespace {

// Fixture over MainFixture that seeds two active parts with one balance row each: the bearing at 6
// against a safety level of 5, and the seal at 1 against 2, so only the seal starts below safety.
class IntegrationTest : public MainFixture {
protected:
    void SetUp() override {
        MainFixture::SetUp();
        testsupport::adminSql(QStringLiteral(
            "insert into tb_part(part_no,part_name,safety_num,location,status,indate,filler) values"
            "('BRG-6204','深沟球轴承',5,'A-01','Y','2026-12-01 08:00','admin'),"
            "('SEAL-30','骨架油封',2,'A-02','Y','2026-12-01 08:00','admin');"
            "insert into "
            "tb_store(part_no,t_date,staff,actions,min_qty,balance,filler,fill_date,isbalance,"
            "ori_bz,ori_price,ori_bz_rate,local_price,local_money) values"
            "('BRG-6204','2026-12-02 09:00','admin',1,6,6,'admin','2026-12-02 "
            "09:00','Y','人民币',10,1,10,60),"
            "('SEAL-30','2026-12-02 09:00','admin',1,1,1,'admin','2026-12-02 "
            "09:00','Y','人民币',3,1,3,3)"));
    }

    // Returns the open work window with that object name, or null when none is open; every test's
    // checks on whether a window was opened, reused or closed rest on this lookup.
    static QWidget* openWindow(const QString& name) { return ui::findWorkWindow(name); }
};

TEST_F(IntegrationTest, MenuCommandsOpenTheirWindowsOnce) {
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    struct Case {
        QAction* action;
        const char* window;
        // Index of the Option1 radio button that the list window must have checked; the four
        // search commands share one window class and differ only by this mode.
        int schMode; // -1: not a list command
    };
    const QList<Case> cases{
        {child<QAction>(*main, "mnuInfoInput"), "FrmPtNewIN", -1},
        {child<QAction>(*main, "mnuInData"), "FrmPtIN", -1},
        {child<QAction>(*main, "mnuOutData"), "FrmPtOUT", -1},
        {child<QAction>(*main, "mnuBackData"), "FrmPtBACK", -1},
        {child<QAction>(*main, "mnuAdjustData"), "FrmPtAdjust", -1},
        {child<QAction>(*main, "mnuExchange"), "FrmSettingRate", -1},
        {child<QAction>(*main, "mnuUserRight"), "FrmUserRight", -1},
        {child<QAction>(*main, "mnuInfoSchEditDel"), "FrmSchInfoINa", -1},
        {child<QAction>(*main, "mnuInSch"), "FrmPtSchListMH", 0},
        {child<QAction>(*main, "mnuOutSch"), "FrmPtSchListMH", 1},
        {child<QAction>(*main, "mnuBackSch"), "FrmPtSchListMH", 2},
        {child<QAction>(*main, "mnuAdjustSch"), "FrmPtSchListMH", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const QString name = QString::fromLatin1(c.window);
        // Closes any copy left open so the first trigger below has to open a window itself.
        if (QWidget* open = openWindow(name))
            open->close();
        // Runs pending deferred deletions so a window that was closed and scheduled for deletion
        // is gone before the lookup, and cannot be mistaken for a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        c.action->trigger();
        QWidget* window = openWindow(name);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        if (c.schMode >= 0) {
            auto* list = qobject_cast<queries::QueryForm*>(window);
            ASSERT_NE(list, nullptr);
            // childAt picks the schMode-th Option1 button, e.g. mnuBackSch (mode 2) must leave the
            // third one checked.
            EXPECT_TRUE(childAt<QRadioButton>(*list, "Option1", static_cast<std::size_t>(c.schMode))
                            ->isChecked());
        }
        // A second command brings the same window forward instead of opening another; the
        // catalogue alone starts afresh, in place of the open one.
        const QPointer<QWidget> first = window;
        c.action->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (name == QLatin1String("FrmSchInfoINa")) {
            EXPECT_TRUE(first.isNull());
            ASSERT_NE(openWindow(name), nullptr);
            // Exactly one MDI frame holding a widget with this name proves the new catalogue did
            // not open beside a lingering old one.
            const QList<QMdiSubWindow*> frames = main->mdiArea()->subWindowList();
            EXPECT_EQ(std::count_if(frames.begin(), frames.end(),
                                    [&](const QMdiSubWindow* frame) {
                                        return frame->widget() &&
                                               frame->widget()->objectName() == name;
                                    }),
                      1);
        } else {
            EXPECT_EQ(openWindow(name), first.data());
        }
    }
    // No message box may appear across all twelve commands; on failure the texts are printed.
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(IntegrationTest, CataloguePicksAPartIntoTheStockOutWindow) {
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    // The main window must be active, or the focus check at the end of this test could not see the
    // stock-out window's combo box.
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    child<QAction>(*main, "mnuOutData")->trigger();
    auto* out = qobject_cast<ledger::FrmPtOUT*>(openWindow(QStringLiteral("FrmPtOUT")));
    ASSERT_NE(out, nullptr);

    // Opening the catalogue from the posting window's search button records FrmPtOUT as the caller
    // that receives the pick.
    QTest::mouseClick(out->cmdSch, Qt::LeftButton);
    auto* catalogue =
        qobject_cast<queries::FrmSchInfoINa*>(openWindow(QStringLiteral("FrmSchInfoINa")));
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->pickCaller(), QStringLiteral("FrmPtOUT"));
    QTest::mouseClick(child<QPushButton>(*catalogue, "cmdSch"), Qt::LeftButton);
    QTableView* grid = child<QTableView>(*catalogue, "DataGrid1");
    // Both seeded parts must be listed; the row search below also relies on SEAL-30 being among
    // them.
    ASSERT_EQ(grid->model()->rowCount(), 2);

    // Pick the seal: find its row, whatever the order.
    int row = 0;
    while (grid->model()->index(row, 0).data().toString() != QStringLiteral("SEAL-30"))
        ++row;
    testsupport::doubleClickRow(grid, row);
    // The pick closes the catalogue; running deferred deletions lets the lookup below return null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(out->Combo1->currentText(), QStringLiteral("SEAL-30"));
    EXPECT_EQ(out->txtPartName->text(), QStringLiteral("骨架油封"));
    // 1 is the seal's balance from the seeded stock row.
    EXPECT_EQ(out->txtBalance->text(), QStringLiteral("1"));
    EXPECT_EQ(openWindow(QStringLiteral("FrmSchInfoINa")), nullptr);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == out->Combo1 || out->Combo1->isAncestorOf(focus))
        << (focus ? focus->objectName().toStdString() : "no focus");
}

TEST_F(IntegrationTest, AStockInThatLiftsTheLastPartAboveSafetyStopsTheWarning) {
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    // With the seal at 1 against a safety level of 2, the login sets the below-safety flag and
    // starts the warning timer.
    ASSERT_TRUE(session.flags.belowSafety); // the seal: 1 below 2
    ASSERT_TRUE(child<QTimer>(*main, "Timer1")->isActive());

    child<QAction>(*main, "mnuInData")->trigger();
    auto* in = qobject_cast<ledger::PostingWindow*>(openWindow(QStringLiteral("FrmPtIN")));
    ASSERT_NE(in, nullptr);
    // Takes the same path a catalogue pick would, without opening the catalogue.
    in->ReceivePickedPart(QStringLiteral("SEAL-30"));
    in->txtQty->setText(QStringLiteral("1"));
    auto* price = in->findChild<QLineEdit*>(QStringLiteral("txtPrice"));
    ASSERT_NE(price, nullptr);
    price->setText(QStringLiteral("3"));
    auto* ref = in->findChild<QLineEdit*>(QStringLiteral("txtRefNo"));
    // Only some posting windows have a reference-number field, so it is filled only when present.
    if (ref)
        ref->setText(QStringLiteral("RK-1"));
    QTest::mouseClick(in->cmdSave, Qt::LeftButton);

    // The seal's current balance row must read 1 + 1 = 2; dialog texts are printed to explain a
    // failed save.
    EXPECT_EQ(
        testsupport::adminSql(QStringLiteral("select balance from tb_store where part_no='SEAL-30' "
                                             "and isbalance='Y'")),
        QStringLiteral("2"))
        << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // After the save the seal is at 2 against 2 and the bearing at 6 against 5, so no part is
    // below safety; the flag clears, the timer stops and toolbar button 4 is disabled.
    EXPECT_FALSE(session.flags.belowSafety);
    EXPECT_FALSE(child<QTimer>(*main, "Timer1")->isActive());
    EXPECT_FALSE(main->toolbarButton(4)->isEnabled());
}

} // namespace
