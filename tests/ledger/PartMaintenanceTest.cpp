/*
 * Tests the part maintenance window FrmPtUpdDel and the ledger functions behind it, using the
 * LedgerWindowTest fixture for seeding (addPart, post, actAs), a settable clock and a recording
 * dialogs stub. Each test seeds parts and postings, opens the window for one part, clicks save or
 * delete, then checks the recorded message boxes and the raw rows read back with adminSql. A save
 * that is refused must leave tb_part as it was. A delete moves the tb_part row and every tb_store
 * row of the part into tb_part_old and tb_store_old together, stamped with who deleted it and
 * when. Other tests cover the selection time limit for normal users, opening from the catalogue
 * grid, and a delete that races concurrent postings.
 */
#include "LedgerWindowFixture.h"

#include "data/DbError.h"
#include "ledger/FrmPtUpdDel.h"
#include "ledger/PartMaintenance.h"
#include "queries/FrmSchInfoINa.h"
#include "ui/Texts.h"
#include "ui/WorkWindows.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <atomic>
#include <random>
#include <thread>

using ledger::Action;
using ledger::FrmPtUpdDel;

namespace {

// The columns are listed by name so the same text can select from tb_part and from tb_part_old and
// the two results can be compared as strings. The archive's extra deldate and whodelete columns
// stay out of that comparison.
const QString kPartColumns = QStringLiteral(
    "part_no,part_name,part_desc,goods_model,mk_name,safety_num,location,status,indate,filler");
// Includes id, so comparing the archived rows also shows they keep their ids and their order.
const QString kStoreColumns = QStringLiteral(
    "id,part_no,t_date,staff,actions,min_qty,menu,balance,filler,fill_date,isbalance,ori_bz,"
    "ori_price,ori_bz_rate,local_price,local_money,aj_rsn,dis_local_money");

class PartMaintenanceTest : public ledgertest::LedgerWindowTest {
protected:
    // Opens the window through the fixture's open<> with the part number; every test that edits or
    // deletes a part starts here.
    FrmPtUpdDel* openFor(const QString& partNo) { return open<FrmPtUpdDel>(partNo); }

    // Returns the whole part row as tab-separated text. Taking this snapshot before an action and
    // comparing it afterwards is how the tests show that a refused save wrote nothing.
    static QString partRow(const QString& partNo) {
        return testsupport::adminSql(
            QStringLiteral("select %1 from tb_part where part_no='%2'").arg(kPartColumns, partNo));
    }
    // adminSql returns text, so the counts are compared with strings such as "0" and "1".
    static QString count(const QString& table, const QString& partNo) {
        return testsupport::adminSql(
            QStringLiteral("select count(*) from %1 where part_no='%2'").arg(table, partNo));
    }
};

TEST_F(PartMaintenanceTest, LoadsThePartAndRefusesAnUnchangedSave) {
    addPart(QStringLiteral("PM-001"), QStringLiteral("轴承"), 7);
    FrmPtUpdDel* window = openFor(QStringLiteral("PM-001"));
    EXPECT_EQ(window->txtPartNo->text(), QStringLiteral("PM-001"));
    EXPECT_TRUE(window->txtPartNo->isReadOnly());
    EXPECT_EQ(window->txtPartName->text(), QStringLiteral("轴承"));
    EXPECT_EQ(window->txtSfStore->text(), QStringLiteral("7"));
    // Snapshot taken while the box still holds the loaded name; the edit below must leave it
    // unchanged.
    const QString before = partRow(QStringLiteral("PM-001"));

    // Trailing blanks do not count as a change.
    window->txtPartName->setText(QStringLiteral("轴承  "));
    window->cmdSave->click();
    // Exactly one message is expected. A second message, such as a success box, would mean a write
    // was attempted.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 314));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Exclamation);
    EXPECT_EQ(partRow(QStringLiteral("PM-001")), before);
    // After a refused save the window stays open so the clerk can keep editing.
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PartMaintenanceTest, AChangedMakerRewritesTheWholeRowWithTheBoxesAsTheyStand) {
    addPart(QStringLiteral("PM-002"), QStringLiteral("阀门"), 3);
    FrmPtUpdDel* window = openFor(QStringLiteral("PM-002"));
    window->txtMkName->setText(QStringLiteral("O'Brien, Ltd 😀 %_\\"));
    window->cmdSave->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("物品资料修改与删除成功！"));
    EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 292));
    // Reads the record back through the ledger layer rather than the window, so the test checks
    // what was actually stored.
    const std::optional<ledger::PartRecord> stored =
        ledger::loadPartRecord(session.db(), QStringLiteral("PM-002"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->partName, QStringLiteral("阀门"));
    EXPECT_EQ(stored->makerName, QStringLiteral("O’Brien， Ltd 😀 %_\\"));
    EXPECT_EQ(stored->safetyNum, QStringLiteral("3"));
    // The name, safety stock and location were never touched, yet they are written back unchanged
    // with the rest of the row.
    EXPECT_EQ(stored->location, QStringLiteral("A-01"));
}

TEST_F(PartMaintenanceTest, CheckRulesRunInOrderAndWriteNothing) {
    addPart(QStringLiteral("PM-003"));
    // One snapshot serves every case, because no case may write anything.
    const QString before = partRow(QStringLiteral("PM-003"));
    struct Case {
        const char* name;
        std::function<void(FrmPtUpdDel&)> arrange;
        int messageId;
    };
    // The first case also clears the safety stock, yet it expects 294 and not 295. This shows the
    // count of filled boxes is checked before the safety stock value.
    const QList<Case> cases{
        {"fewer than three boxes filled",
         [](FrmPtUpdDel& w) {
             w.txtPartName->clear();
             w.txtSfStore->clear();
             w.txtLocation->clear();
         },
         294},
        {"safety stock with two points",
         [](FrmPtUpdDel& w) { w.txtSfStore->setText(QStringLiteral("1.2.3")); }, 295},
        {"safety stock of a minus sign",
         [](FrmPtUpdDel& w) { w.txtSfStore->setText(QStringLiteral("-")); }, 295},
        {"negative safety stock saved with the mouse",
         [](FrmPtUpdDel& w) { w.txtSfStore->setText(QStringLiteral("-5")); }, 295},
        {"letters pasted into the safety stock",
         [](FrmPtUpdDel& w) { w.txtSfStore->setText(QStringLiteral("abc")); }, 295},
    };
    // Each case opens a new window so that edits from the previous case do not carry over, and the
    // dialog log is cleared so that index 0 is this case's message.
    for (const Case& c : cases) {
        // Labels any failure with the case name.
        SCOPED_TRACE(c.name);
        dialogs.clear();
        FrmPtUpdDel* window = openFor(QStringLiteral("PM-003"));
        c.arrange(*window);
        window->cmdSave->click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, c.messageId));
        EXPECT_EQ(partRow(QStringLiteral("PM-003")), before);
    }
}

TEST_F(PartMaintenanceTest, SafetyStockKeysFollowTheRegistrationRules) {
    addPart(QStringLiteral("PM-004"));
    FrmPtUpdDel* window = openFor(QStringLiteral("PM-004"));
    window->txtSfStore->clear();
    // The focus handler is called directly. When the box is empty it fills in 1.
    window->txtSfStore_GotFocus();
    EXPECT_EQ(window->txtSfStore->text(), QStringLiteral("1")) << "an empty box proposes 1";
    window->txtSfStore->clear();
    // Keys that type no number are dropped without a message; Backspace works, and no more can
    // be typed than a balance can reach.
    dialogs.clear();
    QTest::keyClicks(window->txtSfStore, QStringLiteral("4a"));
    EXPECT_EQ(window->txtSfStore->text(), QStringLiteral("4"));
    QTest::keyClick(window->txtSfStore, Qt::Key_Backspace);
    EXPECT_TRUE(window->txtSfStore->text().isEmpty());
    // The minus sign is dropped and input stops after four digits, so six nines show as four.
    QTest::keyClicks(window->txtSfStore, QStringLiteral("-999999"));
    EXPECT_EQ(window->txtSfStore->text(), QStringLiteral("9999"));
    // The dropped keys bring up no message box.
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(PartMaintenanceTest, DeleteMovesThePartAndAllItsRowsIntoTheArchive) {
    // Postings are dated at this first time and the delete at a later one, so the archive stamp
    // can be told apart from the posting times.
    clock->set(QDateTime(QDate(2026, 5, 2), QTime(8, 15)));
    addPart(QStringLiteral("PM-040"));
    addPart(QStringLiteral("PM-OTHER"));
    post(Action::StockIn, QStringLiteral("PM-040"), 100, QStringLiteral("admin"), 300);
    // Together with the stock-in this makes 40 rows for PM-040. Every third row is an adjustment
    // and the rest are one-unit stock-outs.
    for (int i = 0; i < 39; ++i)
        post(i % 3 == 0 ? Action::Adjust : Action::StockOut, QStringLiteral("PM-040"), 1);
    post(Action::StockIn, QStringLiteral("PM-OTHER"), 5, QStringLiteral("admin"), 10);
    const QString part = partRow(QStringLiteral("PM-040"));
    const QString ledgerRows =
        testsupport::adminSql(QStringLiteral("select %1 from tb_store where part_no='PM-040' "
                                             "order by id")
                                  .arg(kStoreColumns));
    // Keeps only the last line of the dump, which is PM-OTHER's single row because it was posted
    // last. After the delete the dump must equal exactly this line.
    const QString otherRows = ledgerDump().section(QLatin1Char('\n'), -1);
    // The deleter recorded in the archive must be the acting user, clerk9, and not the one who
    // posted.
    actAs(QStringLiteral("clerk9"), 1);
    clock->set(QDateTime(QDate(2026, 5, 3), QTime(10, 45)));

    FrmPtUpdDel* window = openFor(QStringLiteral("PM-040"));
    QPointer<FrmPtUpdDel> guard(window);
    // The Yes reply is queued before the click, so the confirmation box is answered without any
    // user.
    dialogs.answer(ui::MsgResult::Yes);
    window->cmdDel->click();

    // Two messages: the Yes/No confirmation, which starts with "part_no=" and the number, then the
    // success box.
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("part_no=PM-040") + ui::msgText(session, 313));
    EXPECT_EQ(dialogs.messages[0].buttons, ui::MsgButtons::YesNo);
    EXPECT_EQ(dialogs.messages[1].title, QStringLiteral("物品资料修改与删除成功！"));
    EXPECT_EQ(count(QStringLiteral("tb_part"), QStringLiteral("PM-040")), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("tb_store"), QStringLiteral("PM-040")), QStringLiteral("0"));
    // The archived part row must match the live row taken before the delete, column for column.
    EXPECT_EQ(
        testsupport::adminSql(
            QStringLiteral("select %1 from tb_part_old where part_no='PM-040'").arg(kPartColumns)),
        part);
    EXPECT_EQ(testsupport::adminSql(
                  QStringLiteral("select %1 from tb_store_old where part_no='PM-040' order by id")
                      .arg(kStoreColumns)),
              ledgerRows);
    // The union collapses to a single line only if every row in both archives got the same
    // deletion time and deleter.
    EXPECT_EQ(testsupport::adminSql(
                  QStringLiteral("select distinct deldate,whodelete from tb_store_old union "
                                 "select distinct deldate,whodelete from tb_part_old")),
              QStringLiteral("2026-05-03 10:45:00\tclerk9"));
    EXPECT_EQ(ledgerDump(), otherRows) << "other parts are untouched";
}

TEST_F(PartMaintenanceTest, DeleteWithoutLedgerRowsAndAfterAnotherClerk) {
    addPart(QStringLiteral("PM-NONE"));
    FrmPtUpdDel* window = openFor(QStringLiteral("PM-NONE"));
    // Answering No must leave the part in place. The same window is then used again for the Yes
    // case.
    dialogs.answer(ui::MsgResult::No);
    window->cmdDel->click();
    EXPECT_EQ(count(QStringLiteral("tb_part"), QStringLiteral("PM-NONE")), QStringLiteral("1"));

    dialogs.answer(ui::MsgResult::Yes);
    window->cmdDel->click();
    EXPECT_EQ(count(QStringLiteral("tb_part_old"), QStringLiteral("PM-NONE")), QStringLiteral("1"));
    // A part with no ledger rows archives only its part row.
    EXPECT_EQ(testsupport::adminSql(QStringLiteral("select count(*) from tb_store_old")),
              QStringLiteral("0"));

    // A second window on a part another clerk deletes meanwhile finds nothing to archive.
    addPart(QStringLiteral("PM-GONE"));
    dialogs.clear();
    FrmPtUpdDel* late = openFor(QStringLiteral("PM-GONE"));
    // The row is removed behind the open window, as another clerk's delete would remove it.
    testsupport::adminSql(QStringLiteral("delete from tb_part where part_no='PM-GONE'"));
    dialogs.answer(ui::MsgResult::Yes);
    late->cmdDel->click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    // The second message is informational and names the part, and nothing is archived.
    EXPECT_EQ(dialogs.messages[1].icon, ui::MsgIcon::Information);
    EXPECT_TRUE(dialogs.messages[1].text.contains(QStringLiteral("PM-GONE")));
    EXPECT_EQ(count(QStringLiteral("tb_part_old"), QStringLiteral("PM-GONE")), QStringLiteral("0"));
}

TEST_F(PartMaintenanceTest, AFailureBetweenCopyAndDeleteLeavesBothTablesAsTheyWere) {
    addPart(QStringLiteral("PM-FAIL"));
    post(Action::StockIn, QStringLiteral("PM-FAIL"), 10, QStringLiteral("admin"), 20);
    post(Action::StockOut, QStringLiteral("PM-FAIL"), 4);
    // The ledger rows are copied, then deleting them fails.
    testsupport::adminSql(
        QStringLiteral("create trigger tb_store_no_delete before delete on tb_store for each row "
                       "signal sqlstate '45000' set message_text='injected delete failure'"));
    // The ledger dump and the part row are joined into one snapshot that must come back unchanged.
    const QString before = ledgerDump() + partRow(QStringLiteral("PM-FAIL"));
    FrmPtUpdDel* window = openFor(QStringLiteral("PM-FAIL"));
    dialogs.answer(ui::MsgResult::Yes);
    window->cmdDel->click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    // The failure is shown as a critical box that carries the server's own message text.
    EXPECT_EQ(dialogs.messages[1].icon, ui::MsgIcon::Critical);
    EXPECT_TRUE(dialogs.messages[1].text.contains(QStringLiteral("injected delete failure")));
    EXPECT_TRUE(window->isVisible()) << "the window stays open";
    EXPECT_EQ(ledgerDump() + partRow(QStringLiteral("PM-FAIL")), before);
    // Two "0" results joined give "00": both archives are still empty.
    EXPECT_EQ(testsupport::adminSql(QStringLiteral("select count(*) from tb_store_old")) +
                  testsupport::adminSql(QStringLiteral("select count(*) from tb_part_old")),
              QStringLiteral("00"));

    // With the trigger gone, the same window retries. Both ledger rows, the stock-in and the
    // stock-out, are archived.
    testsupport::adminSql(QStringLiteral("drop trigger tb_store_no_delete"));
    dialogs.answer(ui::MsgResult::Yes);
    window->cmdDel->click();
    EXPECT_EQ(count(QStringLiteral("tb_store_old"), QStringLiteral("PM-FAIL")),
              QStringLiteral("2"));
}

TEST_F(PartMaintenanceTest, NormalUsersMayOpenAPartUntilTheLimitRunsOut) {
    // The registration is a date without a time, so with a limit of 3 the allowed period runs to
    // exactly three days after the start of that day. Midnight itself is allowed and one minute
    // past it is not.
    const QDate registered(2026, 3, 1);
    struct Case {
        QDateTime now;
        core::Role role;
        bool allowed;
    };
    const QList<Case> cases{
        {QDateTime(QDate(2026, 3, 3), QTime(23, 59)), core::Role::Normal, true},
        {QDateTime(QDate(2026, 3, 4), QTime(0, 0)), core::Role::Normal, true},
        {QDateTime(QDate(2026, 3, 4), QTime(0, 1)), core::Role::Normal, false},
        {QDateTime(QDate(2026, 3, 9), QTime(12, 0)), core::Role::Normal, false},
        {QDateTime(QDate(2026, 3, 9), QTime(12, 0)), core::Role::Admin, true},
        {QDateTime(QDate(2026, 3, 9), QTime(12, 0)), core::Role::Manager, true},
    };
    for (const Case& c : cases) {
        // The 3 here is the day limit. For administrators and managers the call allows the
        // selection even days past that limit.
        EXPECT_EQ(ledger::maySelectPartForMaintenance(c.role, 3, c.now, registered), c.allowed)
            << c.now.toString(Qt::ISODate).toStdString() << " role " << core::roleNumber(c.role);
    }
}

// The catalogue opened from the menu: a double-click opens maintenance within the limit, and
// the catalogue reads its rows again after a save and a delete.
TEST_F(PartMaintenanceTest, CatalogueDoubleClickOpensMaintenanceAndRereadsAfterwards) {
    // Both parts are registered at this time. The clock then moves to one minute past the
    // three-day limit.
    clock->set(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    addPart(QStringLiteral("PM-CAT1"), QStringLiteral("甲"));
    addPart(QStringLiteral("PM-CAT2"), QStringLiteral("乙"));
    clock->set(QDateTime(QDate(2026, 3, 4), QTime(0, 1)));
    actAs(QStringLiteral("clerk3"), 3);
    // Sets the same three-day limit that the catalogue applies to the acting clerk.
    session.setChgErrDays(3);

    auto* catalogue =
        qobject_cast<queries::FrmSchInfoINa*>(ui::openWorkWindow(QStringLiteral("FrmSchInfoINa")));
    ASSERT_NE(catalogue, nullptr);
    // Runs the search so that the grid holds both parts in rows 0 and 1.
    testsupport::click(*catalogue, QStringLiteral("cmdSch"));
    // Looks up the grid again on every call and clicks the centre of the row's first cell, then
    // double-clicks it.
    auto doubleClick = [&](int row) {
        QTableView* grid = testsupport::child<QTableView>(*catalogue, QStringLiteral("DataGrid1"));
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    doubleClick(0);
    // No maintenance window may open when the limit is exceeded.
    EXPECT_EQ(ui::findWorkWindow(QStringLiteral("FrmPtUpdDel")), nullptr) << "a day too late";

    // The clock moves back within the limit, so the same double-click now opens the window.
    clock->set(QDateTime(QDate(2026, 3, 3), QTime(18, 0)));
    doubleClick(0);
    auto* window = qobject_cast<FrmPtUpdDel*>(ui::findWorkWindow(QStringLiteral("FrmPtUpdDel")));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->txtPartNo->text(), QStringLiteral("PM-CAT1"));

    window->txtPartName->setText(QStringLiteral("甲改"));
    window->cmdSave->click();
    // Processes pending deleteLater requests before the grid is read. Column 1 of the grid holds
    // the part name.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(testsupport::child<QTableView>(*catalogue, QStringLiteral("DataGrid1"))
                  ->model()
                  ->index(0, 1)
                  .data()
                  .toString(),
              QStringLiteral("甲改"));

    doubleClick(1);
    window = qobject_cast<FrmPtUpdDel*>(ui::findWorkWindow(QStringLiteral("FrmPtUpdDel")));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->txtPartNo->text(), QStringLiteral("PM-CAT2"));
    dialogs.answer(ui::MsgResult::Yes);
    window->cmdDel->click();
    // After the delete the catalogue has re-read its rows, so only PM-CAT1 remains.
    EXPECT_EQ(testsupport::child<QTableView>(*catalogue, QStringLiteral("DataGrid1"))
                  ->model()
                  ->rowCount(),
              1);

    // A part deleted since the search opens nothing.
    testsupport::adminSql(QStringLiteral("delete from tb_part where part_no='PM-CAT1'"));
    // Processes pending deletions again, so the double-click below meets only the catalogue.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    doubleClick(0);
    EXPECT_EQ(ui::findWorkWindow(QStringLiteral("FrmPtUpdDel")), nullptr);
}

// A delete while other clerks post to the part and to others: the part and all its rows are
// archived or the delete found nothing; no row is ever left without its part, no other posting
// is lost.
TEST_F(PartMaintenanceTest, DeleteWhileOthersPostLeavesNoOrphanAndLosesNothingElse) {
    const QStringList others{QStringLiteral("CC-1"), QStringLiteral("CC-2")};
    const QString doomed = QStringLiteral("CC-DEL");
    for (const QString& part : others + QStringList{doomed})
        addPart(part);
    // A stock of 1000 cannot be used up by at most 180 one-unit stock-outs.
    post(Action::StockIn, doomed, 1000, QStringLiteral("admin"), 1000);
    std::atomic<int> savedOthers{0};
    std::atomic<int> savedDoomed{0};
    std::atomic<int> errors{0};
    // Each client thread gets its own connection; the deleter below opens another one.
    auto links = testsupport::clerkLinks(QStringLiteral("clerk"), 3, 2);
    std::vector<std::thread> clients;
    for (int c = 0; c < 3; ++c) {
        clients.emplace_back([&, c] {
            data::Connection& conn = *links[c];
            // A fixed seed for each thread keeps each thread's choice of targets repeatable from
            // run to run.
            std::mt19937 random(77 + c);
            for (int i = 0; i < 60; ++i) {
                const bool toDoomed = random() % 2 == 0;
                ledger::Posting posting;
                // Only the doomed part gets stock-outs. The other two parts get one-unit
                // adjustments, chosen at random between them.
                posting.action = toDoomed ? Action::StockOut : Action::Adjust;
                posting.partNo = toDoomed ? doomed : others[int(random() % 2)];
                posting.quantity = *core::Quantity::of(1);
                posting.reason = QStringLiteral("并发");
                posting.userId = QStringLiteral("clerk%1").arg(c);
                posting.reference = QStringLiteral("R");
                try {
                    const ledger::PostResult result = ledger::postMovement(conn, posting);
                    std::atomic<int>& saved = toDoomed ? savedDoomed : savedOthers;
                    // Only postings with the outcome Posted are counted. A posting that arrives
                    // after the part is gone must end in another outcome and not in an exception.
                    if (result.outcome == ledger::PostResult::Outcome::Posted)
                        ++saved;
                } catch (const data::DbError&) {
                    ++errors;
                }
            }
        });
    }
    // The short pause lets the clients start posting before the delete runs, so the two overlap.
    QThread::msleep(30);
    const std::unique_ptr<data::Connection> deleter = testsupport::ownLink(QStringLiteral("admin"));
    // Calls the archive function directly on its own connection, passing the deleter's name and a
    // date string.
    const ledger::ArchiveResult result = ledger::archivePart(
        *deleter, doomed, QStringLiteral("admin"), QStringLiteral("2026-12-12"));
    for (std::thread& client : clients)
        client.join();

    EXPECT_EQ(errors.load(), 0);
    EXPECT_TRUE(result.archived);
    EXPECT_EQ(count(QStringLiteral("tb_part"), doomed), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("tb_store"), doomed), QStringLiteral("0"));
    // The archive must hold the seeded stock-in plus every stock-out that was posted.
    EXPECT_EQ(count(QStringLiteral("tb_store_old"), doomed), QString::number(1 + savedDoomed))
        << "every posting that went through before the delete is archived with the part";
    // Any tb_store row without a matching tb_part row would be counted here.
    EXPECT_EQ(testsupport::adminSql(QStringLiteral(
                  "select count(*) from tb_store s left join tb_part p on p.part_no=s.part_no "
                  "where p.part_no is null")),
              QStringLiteral("0"));
    // CC-1 and CC-2 had no rows before, so their row count must equal the number of successful
    // adjustments.
    EXPECT_EQ(testsupport::adminSql(
                  QStringLiteral("select count(*) from tb_store where part_no in ('CC-1','CC-2')")),
              QString::number(savedOthers.load()));
}

} // namespace

namespace {

TEST_F(PartMaintenanceTest, MaintenanceWindowPicture) {
    // KORVANE_SCREENSHOT_DIR=docs keeps the picture for the documentation.
    addPart(QStringLiteral("BRG-6204"), QStringLiteral("深沟球轴承 6204-2RS"), 20);
    FrmPtUpdDel* window = openFor(QStringLiteral("BRG-6204"));
    window->txtMkName->setText(QStringLiteral("洛阳轴承厂"));
    window->txtMchMod->setText(QStringLiteral("6204-2RS"));
    // The width is fixed and the height taken from the size hint, so the picture has the same
    // layout on every run.
    window->resize(520, window->sizeHint().height());
    const QImage picture = window->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // Without the variable the picture goes to the temporary folder.
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR", QDir::tempPath());
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/FrmPtUpdDel.png")));
}

} // namespace
