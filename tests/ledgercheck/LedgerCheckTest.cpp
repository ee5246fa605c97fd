/*
 * Tests the ledger check and repair against the test database. Rows are planted in tb_store with
 * SQL. The test then calls findLedgerBreaks, runLedgerCheck, runIncrementalLedgerCheck and
 * repairPartLedger, and compares their results with traced expectations. It also checks the tables
 * these calls leave behind (tb_ledger_check, tb_ledger_repair, tb_part_in_sums) and the
 * FrmLedgerCheck window. Helpers turn findings and table contents into text, so each check is a
 * single string comparison. Every test runs as the admin user at level 1, and all windows are
 * closed before the database fixture tears down.
 */
#include "TestSupport.h"
#include "ui/WorkWindows.h"

#include "base/Numbers.h"
#include "corrections/Corrections.h"
#include "ledger/LedgerCheck.h"
#include "ledger/Posting.h"
#include "queries/FrmLedgerCheck.h"
#include "queries/QueriesWindows.h"
#include "report/ReportPreview.h"
#include "session/Session.h"
#include "session/SharedRoutines.h"
#include "ui/Texts.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>

#include <memory>

using testsupport::child;
using testsupport::click;

namespace {

// Seven parts, one break each; their ids interleave so that the pass must keep parts apart.
//   A sound, rows 1 and 20            B no row marked            C two rows marked
//   D the mark on a middle row         E a balance off at row 11  F rows without a master row
//   G marked first row, and row 15's balance off
void plantBreaks() {
    // In the expected results, actions 1, 3 and 4 add min_qty to the previous balance and action 2
    // subtracts it. Traces: A gives 10, then 10-3=7. B gives 5, then 5+2=7, but no row is Y. C
    // gives 5, then 5+(-1)=4, with both rows Y. D gives 4, then 4+1=5 marked, then 5-2=3. E gives
    // 20, then 20-5=15 stored as 99, then 99+1=100, so only row 11 breaks against its predecessor.
    // G gives 8 marked, then 8-2=6 stored as 7. F gets no tb_part row. A sits at ids 1 and 20
    // around the others.
    testsupport::adminSql(QStringLiteral(
        "INSERT INTO tb_part (part_no, part_name) VALUES ('A','甲'),('B','乙'),('C','丙'),"
        "('D','丁'),('E','戊'),('G','庚');"
        "INSERT INTO tb_store (id, part_no, staff, actions, min_qty, menu, balance, isbalance,"
        " fill_date, aj_rsn, local_money) VALUES "
        "(1,'A','s1',1,10,'R1',10,'N','2026-12-01 08:00:00',NULL,25.00),"
        "(3,'B','s1',1,5,'R3',5,'N','2026-12-01 08:00:03',NULL,12.50),"
        "(4,'B','s2',1,2,'R4',7,'N','2026-12-01 08:00:04',NULL,5.00),"
        "(5,'C','s1',1,5,'R5',5,'Y','2026-12-01 08:00:05',NULL,12.50),"
        "(6,'C','s2',4,-1,NULL,4,'Y','2026-12-01 08:00:06','盘点差异',NULL),"
        "(7,'D','s1',1,4,'R7',4,'N','2026-12-01 08:00:07',NULL,10.00),"
        "(8,'D','s1',3,1,'R8',5,'Y','2026-12-01 08:00:08',NULL,2.50),"
        "(9,'D','s2',2,2,'R9',3,'N','2026-12-01 08:00:09',NULL,5.00),"
        "(10,'E','s1',1,20,'R10',20,'N','2026-12-01 08:00:10',NULL,50.00),"
        "(11,'E','s1',2,5,'R11',99,'N','2026-12-01 08:00:11',NULL,12.50),"
        "(12,'E','s2',1,1,'R12',100,'Y','2026-12-01 08:00:12',NULL,2.50),"
        "(13,'F','s1',1,3,'R13',3,'Y','2026-12-01 08:00:13',NULL,7.50),"
        "(14,'G','s1',1,8,'R14',8,'Y','2026-12-01 08:00:14',NULL,20.00),"
        "(15,'G','s1',2,2,'R15',7,'N','2026-12-01 08:00:15',NULL,5.00),"
        "(20,'A','s2',2,3,'R20',7,'Y','2026-12-01 08:00:20',NULL,7.50);"));
}

// Renders each finding as one line: part, first broken id, stored and expected balance at that id
// ('-' when empty), mark count, whether the last row holds the mark, balance break count, and
// whether the part is in tb_part. inSumsSound is not printed, so a finding caused only by wrong
// running sums looks sound in this text.
QString listed(const std::vector<ledger::LedgerBreak>& breaks) {
    QStringList lines;
    for (const ledger::LedgerBreak& b : breaks) {
        lines << QStringLiteral("%1 %2 %3 %4 marks=%5 last=%6 breaks=%7 reg=%8")
                     .arg(b.partNo)
                     .arg(b.firstId)
                     .arg(b.storedBalance ? QString::number(*b.storedBalance) : QStringLiteral("-"))
                     .arg(b.expectedBalance ? QString::number(*b.expectedBalance)
                                            : QStringLiteral("-"))
                     .arg(b.marks)
                     .arg(b.markOnLast ? 'Y' : 'N')
                     .arg(b.balanceBreaks)
                     .arg(b.registered ? 'Y' : 'N');
    }
    return lines.join(QLatin1Char('\n'));
}

// The first id is the earliest row where a mark or a balance goes wrong. So G shows row 14's
// misplaced mark with 8/8, not row 15's balance, and B shows its last, unmarked row 4. A is absent
// because its chain and mark are right. F's chain and single mark are also right, but it is listed
// with reg=N.
const char kPlantedList[] = "B 4 7 7 marks=0 last=N breaks=0 reg=Y\n"
                            "C 5 5 5 marks=2 last=Y breaks=0 reg=Y\n"
                            "D 8 5 5 marks=1 last=N breaks=0 reg=Y\n"
                            "E 11 99 15 marks=1 last=Y breaks=1 reg=Y\n"
                            "F 13 3 3 marks=1 last=Y breaks=0 reg=N\n"
                            "G 14 8 8 marks=1 last=N breaks=1 reg=Y";

// Every column of the ledger but the two a repair may change.
QString otherColumns() {
    // Dumped as one text ordered by id, so any change to another column, or any row added or
    // deleted, makes two dumps differ.
    return testsupport::adminSql(QStringLiteral(
        "select id, part_no, t_date, staff, actions, min_qty, menu, filler, fill_date, ori_bz,"
        " ori_price, ori_bz_rate, local_price, local_money, aj_rsn, dis_local_money"
        " from tb_store order by id"));
}

// One string such as '1:10N 3:5N' ordered by id, so a single comparison catches a balance or mark
// change on any row.
QString balancesAndMarks() {
    return testsupport::adminSql(
        QStringLiteral("select group_concat(concat(id,':',balance,isbalance) order by id "
                       "separator ' ') from tb_store"));
}

class LedgerCheckTest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        actAs(QStringLiteral("admin"), 1);
    }
    void TearDown() override {
        // Windows are closed before DbTest::TearDown runs, in that order.
        testsupport::closeAllWindows();
        DbTest::TearDown();
    }

    // Builds the window by name through queries::createWindow, casts it to FrmLedgerCheck, shows
    // it and pumps events so its initial state is in place. The caller owns it through the
    // returned unique_ptr.
    std::unique_ptr<queries::FrmLedgerCheck> openCheckWindow() {
        auto* window = dynamic_cast<queries::FrmLedgerCheck*>(
            queries::createWindow(ui::WindowRequest("FrmLedgerCheck"), session));
        EXPECT_NE(window, nullptr);
        window->show();
        QApplication::processEvents();
        return std::unique_ptr<queries::FrmLedgerCheck>(window);
    }

    QStringList listedParts(const queries::FrmLedgerCheck& window) {
        QStringList parts;
        // Column 0 of the DataGrid1 model holds the part numbers, read in row order.
        const QAbstractItemModel* model = child<QTableView>(window, "DataGrid1")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            parts << model->index(row, 0).data().toString();
        return parts;
    }

    QString stamp() { return core::NowStamp(); }
};

TEST_F(LedgerCheckTest, ListsEveryPlantedBreakWithItsFirstRow) {
    plantBreaks();
    EXPECT_EQ(listed(ledger::findLedgerBreaks(session.db())).toStdString(), kPlantedList);
}

// The server takes spellings that differ in letter case or trailing blanks for one part: their
// rows form one chain, so K is sound and M breaks at row 34 only.
TEST_F(LedgerCheckTest, SpellingsOfOnePartFormOneChain) {
    testsupport::adminSql(QStringLiteral(
        "INSERT INTO tb_part (part_no) VALUES ('K'),('M');"
        "INSERT INTO tb_store (id, part_no, actions, min_qty, balance, isbalance) VALUES "
        "(30,'K',1,5,5,'N'),(31,'k ',1,2,7,'N'),(32,'M',1,5,5,'N'),(33,'K ',2,1,6,'Y'),"
        "(34,'m',1,1,9,'N'),(35,'M ',2,2,7,'Y');"));
    // M traced: row 32 gives 5. Row 34 'm' adds 1, so 6 is expected but 9 is stored. Row 35 'M '
    // subtracts 2 from the stored 9 and gets 7, so it is no second break. K gives 5, then 7, then
    // 6, with its mark on the last row, 33. The finding is named 'M' although row 34 is spelt 'm'.
    EXPECT_EQ(listed(ledger::findLedgerBreaks(session.db())).toStdString(),
              "M 34 9 6 marks=1 last=Y breaks=1 reg=Y");
}

TEST_F(LedgerCheckTest, SoundLedgerListsNothingAndRepairChangesNothing) {
    testsupport::loadDemoData();
    // The demo data must hold a sound ledger, and a check that finds nothing writes nothing to
    // tb_ledger_check.
    EXPECT_TRUE(ledger::runLedgerCheck(session.db(), QStringLiteral("admin"), stamp()).empty());
    EXPECT_EQ(testsupport::adminSql(QStringLiteral("select count(*) from tb_ledger_check")),
              QStringLiteral("0"));
    // min(part_no) just picks some part that has rows. Repairing a sound part must return Sound,
    // change no balance or mark, and add no tb_ledger_repair row.
    const QString part = testsupport::adminSql(QStringLiteral("select min(part_no) from tb_store"));
    const QString before = balancesAndMarks();
    EXPECT_EQ(
        ledger::repairPartLedger(session.db(), part, QStringLiteral("admin"), stamp()).outcome,
        ledger::RepairResult::Outcome::Sound);
    EXPECT_EQ(balancesAndMarks(), before);
    EXPECT_EQ(testsupport::adminSql(QStringLiteral("select count(*) from tb_ledger_repair")),
              QStringLiteral("0"));
}

// Each repair re-chains from the first broken row and moves the mark, nothing else; a part
// without a master row stays listed; every repair is recorded.
TEST_F(LedgerCheckTest, RepairFixesExactlyTheBrokenRowsAndRecordsIt) {
    plantBreaks();
    // Taken before any repair, so the final comparison covers all seven repairs together.
    const QString untouched = otherColumns();
    struct Case {
        const char* part;
        ledger::RepairResult::Outcome outcome;
        int balanceRows;
        int markRows;
    };
    using Outcome = ledger::RepairResult::Outcome;
    // Traced counts. B's mark goes onto row 4 (1 row). C's extra mark on row 5 is cleared (1). D's
    // mark leaves row 8 for row 9 (2). E re-chains rows 11 and 12 to 15 and 16 (2 balance rows,
    // marks already right). G rewrites row 15 to 6 and moves the mark from 14 to 15 (1 and 2). F
    // is refused as PartMissing, and A reports Sound.
    const Case cases[] = {
        {"A", Outcome::Sound, 0, 0},    {"B", Outcome::Repaired, 0, 1},
        {"C", Outcome::Repaired, 0, 1}, {"D", Outcome::Repaired, 0, 2},
        {"E", Outcome::Repaired, 2, 0}, {"F", Outcome::PartMissing, 0, 0},
        {"G", Outcome::Repaired, 1, 2},
    };
    for (const Case& c : cases) {
        const ledger::RepairResult result = ledger::repairPartLedger(
            session.db(), QString::fromLatin1(c.part), QStringLiteral("admin"), stamp());
        EXPECT_EQ(result.outcome, c.outcome) << c.part;
        EXPECT_EQ(result.balanceRows, c.balanceRows) << c.part;
        EXPECT_EQ(result.markRows, c.markRows) << c.part;
    }
    EXPECT_EQ(otherColumns(), untouched);
    // A and F keep their planted values. The rest match the traced chains with the mark on each
    // part's highest id.
    EXPECT_EQ(balancesAndMarks(),
              QStringLiteral("1:10N 3:5N 4:7Y 5:5N 6:4Y 7:4N 8:5N 9:3Y 10:20N 11:15N 12:16Y "
                             "13:3Y 14:8N 15:6Y 20:7Y"));
    EXPECT_EQ(listed(ledger::findLedgerBreaks(session.db())).toStdString(),
              "F 13 3 3 marks=1 last=Y breaks=0 reg=N");
    // Only the five Repaired outcomes leave a tb_ledger_repair row, in repair order, with the same
    // counts the results returned. Sound and PartMissing write none.
    EXPECT_EQ(testsupport::adminSql(QStringLiteral(
                  "select group_concat(concat(part_no,':',balance_rows,'/',mark_rows,':',"
                  "repaired_by) order by id separator ' ') from tb_ledger_repair")),
              QStringLiteral("B:0/1:admin C:0/1:admin D:0/2:admin E:2/0:admin G:1/2:admin"));
}

TEST_F(LedgerCheckTest, RepairRefusesABalanceOutsideSixteenBits) {
    // H traced: 30000, then 30000+30000=60000 at row 2, which is above 32767, the largest signed
    // 16-bit value. The repair must return BalanceOutOfRange and leave every balance and mark as
    // planted.
    testsupport::adminSql(QStringLiteral(
        "INSERT INTO tb_part (part_no) VALUES ('H');"
        "INSERT INTO tb_store (id, part_no, actions, min_qty, balance, isbalance) VALUES "
        "(1,'H',1,30000,30000,'N'),(2,'H',1,30000,1,'Y');"));
    const QString before = balancesAndMarks();
    EXPECT_EQ(ledger::repairPartLedger(session.db(), QStringLiteral("H"), QStringLiteral("admin"),
                                       stamp())
                  .outcome,
              ledger::RepairResult::Outcome::BalanceOutOfRange);
    EXPECT_EQ(balancesAndMarks(), before);
}

// The running stock-in sums as the table holds them, and as the ledger's rows give them; a part
// spelt in several ways is one part, shown in one spelling.
QString keptSums() {
    // Rows with both sums zero are dropped, so a part whose rows were all deleted passes whether
    // it keeps a zero row or none. upper(trim()) only makes the shown spelling uniform.
    return testsupport::adminSql(
        QStringLiteral("select upper(trim(part_no)), in_qty, in_money from tb_part_in_sums"
                       " where in_qty<>0 or in_money<>0 order by part_no"));
}

// Only action 1 rows count, and a NULL quantity or money counts as 0. Grouping by part_no relies
// on the server merging 'P2' and 'p2 ' into one group, as the spelling test shows.
QString countedSums() {
    return testsupport::adminSql(QStringLiteral(
        "select upper(trim(part_no)), sum(coalesce(min_qty,0)) q, sum(coalesce(local_money,0)) m"
        " from tb_store"
        " where actions=1 group by part_no having q<>0 or m<>0 order by part_no"));
}

// Every kind of write to the ledger, by any client: inserts, corrections of quantity, money,
// action and part, deletions of single rows and of a whole part. The sums follow each, and the
// average read from them is the average of the rows, to the cent.
TEST_F(LedgerCheckTest, TheRunningSumsFollowEveryWriteToTheLedger) {
    // 'P2' and 'p2 ' are two spellings of one part. The fixed seed makes the 400 rows the same on
    // every run.
    const QStringList parts{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("p2 "),
                            QStringLiteral("P3"), QStringLiteral("P4")};
    QRandomGenerator random(20261213);
    QStringList rows;
    for (int id = 1; id <= 400; ++id) {
        // Actions 1 to 4, quantities 1 to 40, money 0.00 to 999.99, and about one row in nine with
        // NULL money.
        const int action = 1 + static_cast<int>(random.bounded(4));
        rows << QStringLiteral("(%1,'%2',%3,%4,%5)")
                    .arg(id)
                    .arg(parts[random.bounded(parts.size())])
                    .arg(action)
                    .arg(1 + random.bounded(40))
                    .arg(random.bounded(9) == 0
                             ? QStringLiteral("null")
                             : QString::number(random.bounded(100000) / 100.0, 'f', 2));
    }
    testsupport::adminSql(
        QStringLiteral(
            "INSERT INTO tb_store (id, part_no, actions, min_qty, local_money) VALUES ") +
        rows.join(QLatin1Char(',')));
    // Each statement exercises one kind of write: raising quantities and money, switching rows
    // into and out of action 1, moving rows to P4, a balance change that must leave the sums
    // alone, single-row deletions, and deleting all of P3.
    testsupport::adminSql(
        QStringLiteral("update tb_store set min_qty=min_qty+3 where id % 7 = 0;"
                       "update tb_store set local_money=local_money*3 where id % 11 = 0;"
                       "update tb_store set actions=if(actions=1,2,1) where id % 13 = 0;"
                       "update tb_store set part_no='P4' where id % 17 = 0;"
                       "update tb_store set balance=id where id % 2 = 0;"
                       "delete from tb_store where id % 19 = 0;"
                       "delete from tb_store where part_no='P3';"));
    EXPECT_EQ(keptSums(), countedSums());
    // Guards against both sides being empty, which would let the equality above pass vacuously.
    EXPECT_NE(countedSums(), QString());

    for (const QString& part :
         {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P4")}) {
        // Reference average from the rows. The result is empty when the part has no action 1 rows
        // (P3 after its deletion) and the text NULL when all their money is NULL. Both cases must
        // give 0 from GetAverageInPrice.
        const QString rowsAverage = testsupport::adminSql(
            QStringLiteral("select sum(local_money)/sum(min_qty) from tb_store where part_no='%1'"
                           " and actions=1 group by part_no")
                .arg(part));
        const QVariant average = ledger::GetAverageInPrice(session.db(), part);
        if (rowsAverage.isEmpty() || rowsAverage == QLatin1String("NULL"))
            EXPECT_EQ(average, QVariant(0)) << part.toStdString();
        else
            EXPECT_EQ(average.toString(), core::roundedText(rowsAverage, 2)) << part.toStdString();
    }
    // After these writes, no finding may blame the running sums.
    for (const ledger::LedgerBreak& b : ledger::findLedgerBreaks(session.db()))
        EXPECT_TRUE(b.inSumsSound) << b.partNo.toStdString();
}

// Sums that no longer match the rows (a write with the triggers off) are listed and recounted.
TEST_F(LedgerCheckTest, WrongRunningSumsAreListedAndRecounted) {
    plantBreaks();
    // Both writes go straight into tb_part_in_sums. A's money drifts by one cent, and Z gets sums
    // without any tb_store row.
    testsupport::adminSql(QStringLiteral(
        "update tb_part_in_sums set in_money=in_money+0.01 where part_no='A';"
        "insert into tb_part_in_sums (part_no, in_qty, in_money) values ('Z', 4, 10)"));
    std::vector<ledger::LedgerBreak> breaks = ledger::findLedgerBreaks(session.db());
    QStringList wrongSums;
    for (const ledger::LedgerBreak& b : breaks) {
        if (!b.inSumsSound)
            wrongSums << QStringLiteral("%1 %2").arg(b.partNo).arg(b.firstId);
    }
    // Z has no rows, so its finding carries first id 0. A is listed at its first row, 1.
    EXPECT_EQ(wrongSums, (QStringList{QStringLiteral("A 1"), QStringLiteral("Z 0")}));

    const ledger::RepairResult repaired = ledger::repairPartLedger(
        session.db(), QStringLiteral("A"), QStringLiteral("admin"), stamp());
    // A's chain and marks are sound, yet the outcome is Repaired because its sums were recounted.
    // Only row 1 is action 1, which gives 10 and 25.00.
    EXPECT_EQ(repaired.outcome, ledger::RepairResult::Outcome::Repaired);
    EXPECT_TRUE(repaired.sumsRebuilt);
    EXPECT_EQ(testsupport::adminSql(
                  QStringLiteral("select in_qty, in_money from tb_part_in_sums where part_no='A'")),
              QStringLiteral("10\t25.00"));
    EXPECT_EQ(testsupport::adminSql(
                  QStringLiteral("select sums_rebuilt from tb_ledger_repair where part_no='A'")),
              QStringLiteral("Y"));
    // Recounted once; a second repair finds the sums sound.
    EXPECT_FALSE(ledger::repairPartLedger(session.db(), QStringLiteral("A"),
                                          QStringLiteral("admin"), stamp())
                     .sumsRebuilt);
}

TEST_F(LedgerCheckTest, WindowChecksRepairsAChosenPartThenAllAndChecksAgain) {
    plantBreaks();
    auto window = openCheckWindow();
    click(*window, "cmdSch");
    EXPECT_EQ(listedParts(*window).join(QLatin1Char(',')), QStringLiteral("B,C,D,E,F,G"));

    // Index 3 is E, the fourth of B, C, D, E, F, G.
    child<QTableView>(*window, "DataGrid1")
        ->setCurrentIndex(child<QTableView>(*window, "DataGrid1")->model()->index(3, 0));
    // Yes is queued for the confirmation, and only the messages from the repair click are counted:
    // the prompt naming E, then the result.
    dialogs.answer(ui::MsgResult::Yes);
    dialogs.clear();
    click(*window, "cmdRepair");
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 9210).arg(QLatin1Char('E')));
    // The arguments 1, 2, 0 match E's repair: one part, two balance rows, no mark rows.
    EXPECT_EQ(dialogs.messages[1].text, ui::msgText(session, 9212).arg(1).arg(2).arg(0));
    EXPECT_EQ(listedParts(*window).join(QLatin1Char(',')), QStringLiteral("B,C,D,F,G"));

    dialogs.answer(ui::MsgResult::Yes);
    dialogs.clear();
    // Repair all covers B, C, D, F and G. Four are repaired, with 1 balance row (G) and 1+1+2+2=6
    // mark rows. F adds the part-missing line and stays listed.
    click(*window, "cmdRepairAll");
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].text, ui::msgText(session, 9212).arg(4).arg(1).arg(6) +
                                            QLatin1Char('\n') +
                                            ui::msgText(session, 9214).arg('F'));
    EXPECT_EQ(listedParts(*window), QStringList{QStringLiteral("F")});
}

TEST_F(LedgerCheckTest, OnlyAnAdministratorCanCheckOrRepair) {
    // A level 2 user sees all four action buttons disabled. A failure names the button by its
    // object name.
    actAs(QStringLiteral("boss"), 2);
    auto window = openCheckWindow();
    for (QPushButton* button :
         {child<QPushButton>(*window, "cmdSch"), child<QPushButton>(*window, "cmdFullCheck"),
          child<QPushButton>(*window, "cmdRepair"), child<QPushButton>(*window, "cmdRepairAll")})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
}

// Three sound parts, each with rows before and after the others': A 1,4,9; B 2,5; C 3,6. Ids
// 7 and 8 are free: a posting that was still open when a check looked.
void plantSoundLedger() {
    // Traces: A gives 10, 10-3=7, 7+1=8, marked on row 9. B gives 5, 5-1=4, marked on row 5. C
    // gives 4, 4+1=5, marked on row 6. The highest id is 9.
    testsupport::adminSql(QStringLiteral(
        "INSERT INTO tb_part (part_no, part_name) VALUES ('A','甲'),('B','乙'),('C','丙');"
        "INSERT INTO tb_store (id, part_no, staff, actions, min_qty, menu, balance, isbalance,"
        " local_money) VALUES "
        "(1,'A','s1',1,10,'R1',10,'N',25.00),(2,'B','s1',1,5,'R2',5,'N',10.00),"
        "(3,'C','s1',1,4,'R3',4,'N',8.00),(4,'A','s1',2,3,'R4',7,'N',7.50),"
        "(5,'B','s1',2,1,'R5',4,'Y',2.00),(6,'C','s1',1,1,'R6',5,'Y',2.00),"
        "(9,'A','s1',3,1,'R9',8,'Y',2.50);"));
}

// Adds a row to the part as a posting would: the previous current row loses its mark.
QString postRow(int id, const char* part, int actions, int qty, int balance) {
    // %2 fills both statements. The server computes local_money as the quantity times 2.5, and
    // menu becomes 'N' followed by the id.
    return QStringLiteral("UPDATE tb_store SET isbalance='N' WHERE part_no='%2' AND isbalance='Y';"
                          "INSERT INTO tb_store (id, part_no, staff, actions, min_qty, menu,"
                          " balance, isbalance, local_money) VALUES"
                          " (%1,'%2','s1',%3,%4,'N%1',%5,'Y',%4*2.5);")
        .arg(id)
        .arg(QString::fromLatin1(part))
        .arg(actions)
        .arg(qty)
        .arg(balance);
}

// After a full check of a sound ledger, an incremental check reads only the parts with newer
// rows (or asked to be read again), and lists a part only as its whole history shows it.
TEST_F(LedgerCheckTest, IncrementalCheckReadsOnlyWhatIsNewer) {
    struct Case {
        const char* name;
        QString change;
        int partsRead;
        const char* listed;
    };
    // Traces: B's 4+2=6 and C's 5-1=4 follow their chains. B's 4+2 stored as 9 breaks at row 10.
    // Row 8, though below 9, is still read. C's row 10 gives 5+1=6, but row 6 keeps its Y, so C
    // has two marks. A's row 9 now holds 9 where 7+1=8 is due, and row 10's 9+1=10 follows the
    // stored value, so the break stays at row 9. B's in_qty off by one lists B at its first row
    // with nothing else wrong.
    const Case cases[] = {
        {"nothing new", QString(), 0, ""},
        {"sound rows of two parts", postRow(10, "B", 1, 2, 6) + postRow(11, "C", 2, 1, 4), 2, ""},
        {"a new row off the chain", postRow(10, "B", 1, 2, 9), 1,
         "B 10 9 6 marks=1 last=Y breaks=1 reg=Y"},
        {"a row below the last check's highest", postRow(8, "B", 1, 2, 9), 1,
         "B 8 9 6 marks=1 last=Y breaks=1 reg=Y"},
        {"the old last row keeps its mark",
         QStringLiteral("INSERT INTO tb_store (id, part_no, actions, min_qty, balance, isbalance)"
                        " VALUES (10,'C',1,1,6,'Y');"),
         1, "C 6 5 5 marks=2 last=Y breaks=0 reg=Y"},
        // The row the last check ended on changed since: the newer row does not follow it.
        {"the checked row changed",
         QStringLiteral("UPDATE tb_store SET balance=9 WHERE id=9;") + postRow(10, "A", 1, 1, 10),
         1, "A 9 9 8 marks=1 last=Y breaks=1 reg=Y"},
        {"running sums off",
         postRow(10, "B", 1, 2, 6) + QStringLiteral("UPDATE tb_part_in_sums SET in_qty=in_qty+1"
                                                    " WHERE part_no='B';"),
         1, "B 2 5 5 marks=1 last=Y breaks=0 reg=Y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from empty tables, a fresh sound ledger and a full check, so each
        // incremental run begins from the same check state.
        testsupport::adminSql(
            QStringLiteral("DELETE FROM tb_store; DELETE FROM tb_part; DELETE FROM tb_part_in_sums;"
                           "DELETE FROM tb_ledger_check; "
                           "DELETE FROM tb_ledger_check_state;"));
        plantSoundLedger();
        ASSERT_TRUE(ledger::runLedgerCheck(session.db(), QStringLiteral("admin"), stamp()).empty());
        if (!c.change.isEmpty())
            testsupport::adminSql(c.change);
        const ledger::IncrementalCheck check =
            ledger::runIncrementalLedgerCheck(session.db(), QStringLiteral("admin"), stamp());
        // A run after a full check must stay incremental.
        EXPECT_FALSE(check.full);
        EXPECT_EQ(check.partsRead, c.partsRead);
        EXPECT_EQ(listed(check.found).toStdString(), c.listed);
        // The full check agrees.
        EXPECT_EQ(listed(ledger::findLedgerBreaks(session.db())).toStdString(), c.listed);
    }
}

// A correction deep in a part's history sends the next check through the whole part: a balance
// broken on an old row, which the correction leaves alone, is found although no row is newer.
TEST_F(LedgerCheckTest, CorrectionDeepInHistoryIsReadAgain) {
    plantSoundLedger();
    ASSERT_TRUE(ledger::runLedgerCheck(session.db(), QStringLiteral("admin"), stamp()).empty());
    // This direct write to an old row adds no newer row, so the incremental check reads no part
    // and does not yet see 11 where 10 is due.
    testsupport::adminSql(QStringLiteral("UPDATE tb_store SET balance=11 WHERE id=1"));
    EXPECT_EQ(
        ledger::runIncrementalLedgerCheck(session.db(), QStringLiteral("admin"), stamp()).partsRead,
        0);

    // Row 4, a stock-out, is corrected from 3 to 2 through corrections::editPosting rather than
    // direct SQL.
    corrections::HeldPosting held;
    held.postingId = 4;
    held.partNo = QStringLiteral("A");
    held.action = corrections::Action::StockOut;
    held.oldQty = 3;
    held.oldRefNo = QStringLiteral("R4");
    corrections::Edit edit;
    edit.newQty = *core::Quantity::of(2);
    edit.newRefNo = QStringLiteral("R4");
    ASSERT_EQ(corrections::editPosting(session.db(), held, edit).kind,
              corrections::Outcome::Kind::Done);

    // The re-read reports row 1 first: stored 11 against the 10 its single stock-in gives.
    EXPECT_EQ(
        listed(
            ledger::runIncrementalLedgerCheck(session.db(), QStringLiteral("admin"), stamp()).found)
            .toStdString(),
        "A 1 11 10 marks=1 last=Y breaks=2 reg=Y");
    // The finding stays listed while nothing newer comes; a repair sends the part through a
    // whole reading again, which finds it sound.
    EXPECT_EQ(
        ledger::runIncrementalLedgerCheck(session.db(), QStringLiteral("admin"), stamp()).partsRead,
        0);
    // The finding stays as one row in tb_ledger_check while nothing new is read.
    EXPECT_EQ(testsupport::adminSql(QStringLiteral("select count(*) from tb_ledger_check")),
              QStringLiteral("1"));
    ASSERT_EQ(ledger::repairPartLedger(session.db(), QStringLiteral("A"), QStringLiteral("admin"),
                                       stamp())
                  .outcome,
              ledger::RepairResult::Outcome::Repaired);
    // After the repair, A is read again as one whole part, found sound, and its tb_ledger_check
    // row is gone.
    const ledger::IncrementalCheck after =
        ledger::runIncrementalLedgerCheck(session.db(), QStringLiteral("admin"), stamp());
    EXPECT_EQ(after.partsRead, 1);
    EXPECT_TRUE(after.found.empty());
    EXPECT_EQ(testsupport::adminSql(QStringLiteral("select count(*) from tb_ledger_check")),
              QStringLiteral("0"));
}

// The window with planted breaks and its printed list; KORVANE_SCREENSHOT_DIR=docs keeps them.
TEST_F(LedgerCheckTest, WindowAndReportRender) {
    plantBreaks();
    // Render check: the grid is filled and the window grabbed at a fixed size, and cmdDrjc must
    // open the DrLedgerCheck preview. The image is saved only when the folder variable is set, and
    // the save must then succeed.
    auto window = openCheckWindow();
    click(*window, "cmdSch");
    window->resize(1180, 420);
    QApplication::processEvents();
    const QPixmap shot = window->grab();
    EXPECT_FALSE(shot.isNull());
    click(*window, "cmdDrjc");
    EXPECT_NE(report::findPreview(QStringLiteral("DrLedgerCheck")), nullptr);
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(shot.save(QDir(folder).filePath(QStringLiteral("FrmLedgerCheck.png"))));
    }
}

} // namespace
