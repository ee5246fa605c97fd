// The four correction windows driven as a clerk drives them: opened by a double-click in the
// movement list, edited or deleted, and what the ledger, the list and the dialogs show after.
#include "CorrectionsWindowFixture.h"

#include "MdiFrmMain.h"
#include "corrections/CorrectionWindow.h"
#include "data/Recordset.h"
#include "queries/FrmPtSchListMH.h"
#include "session/SharedRoutines.h"
#include "ui/Texts.h"
#include "ui/WorkWindows.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace correctiontest {
namespace {

using corrections::CorrectionWindow;
using queries::FrmPtSchListMH;

// Builds one ledger for P-1 with each of the four actions and one stock-in of P-2. Adds helpers
// that list every posting, open a row's correction window, start an edit and read the grid's
// balances.
class CorrectionWindowsTest : public CorrectionsWindowTest {
protected:
    void SetUp() override {
        CorrectionsWindowTest::SetUp();
        // The 8 is P-1's safety stock, which EveryCorrectionReChecksTheSafetyStock crosses in both
        // directions.
        addPart(QStringLiteral("P-1"), 8);
        addPart(QStringLiteral("P-2"));
        // A minute between postings: the list orders each part's rows by time.
        m_in = post(Action::StockIn, QStringLiteral("P-1"), 10, QStringLiteral("IN-1"));
        clock->sleep(60000);
        // The stock-out and the return share the staff "clerk", because a return is limited by the
        // last stock-out of its staff, as StockOutAndReturnLimits shows.
        m_out = post(Action::StockOut, QStringLiteral("P-1"), 3, QStringLiteral("OUT-1"),
                     QStringLiteral("clerk"));
        clock->sleep(60000);
        m_back = post(Action::Return, QStringLiteral("P-1"), 2, QStringLiteral("BACK-1"),
                      QStringLiteral("clerk"));
        clock->sleep(60000);
        // An adjustment carries a reason where the others carry a reference, so the grid and the
        // window show this text in the reference's place.
        m_adj = post(Action::Adjust, QStringLiteral("P-1"), 5, QStringLiteral("盘盈"));
        // Another part keeps its own chain: P-1's corrections must leave this balance of 4, which
        // the grid lists last.
        post(Action::StockIn, QStringLiteral("P-2"), 4, QStringLiteral("OTHER"));
        // P-1: 10, 7, 9, 14 (current); P-2: 4.
    }

    // Logs in and lists every posting in the movement list.
    FrmPtSchListMH* list(short role = 1) {
        // The role decides which corrections open and for how many days after posting, as
        // WhoMayOpenWhatAndWhen tabulates.
        actAs(QStringLiteral("admin"), role);
        shell::MdiFrmMain* main = shell::mainWindow(session);
        main->show();
        auto* window = qobject_cast<FrmPtSchListMH*>(ui::openMovementList(4));
        // On a null window the search is skipped and null is returned, so callers must assert
        // before use.
        if (window)
            testsupport::click(*window, QStringLiteral("cmdSch"));
        return window;
    }

    // Double-clicks the row whose reference (or, for adjustments, reason) is `key`.
    static void doubleClick(FrmPtSchListMH* window, const QString& key) {
        // The first row whose column 7 or column 10 equals the key is taken, so keys must be
        // unique among the listed rows.
        const data::Recordset* rows = window->Result();
        for (int r = 0; rows && r < rows->recordCount(); ++r) {
            if (rows->displayText(r, 7) == key || rows->displayText(r, 10) == key) {
                testsupport::doubleClickRow(
                    testsupport::child<QTableView>(*window, QStringLiteral("DataGrid1")), r);
                // Events are run so the window opened by the double-click exists before the caller
                // looks it up.
                QApplication::processEvents();
                return;
            }
        }
        // A non-fatal failure; the caller's lookup of the window then fails on null.
        ADD_FAILURE() << "no listed row " << key.toStdString();
    }

    // Looks up an open work window by its form name; null means none is open, which tests use to
    // prove a window closed or never opened.
    template <typename Result = CorrectionWindow> static Result* correction(const char* kind) {
        return dynamic_cast<Result*>(ui::findWorkWindow(QString::fromLatin1(kind)));
    }

    // Edit is pressed first because the boxes stay disabled until then; each setText also
    // recomputes the effect line. For adjustments the reference box holds the reason.
    static void edit(CorrectionWindow* window, const QString& qty, const QString& ref) {
        window->cmdEdit_Click();
        window->txtQty->setText(qty);
        window->txtRefNo->setText(ref);
    }

    // Column 4 is the row's balance, joined in list order; after IN-1 is raised to 12 this gives
    // "12 9 11 16 4".
    static QString gridBalances(FrmPtSchListMH* window) {
        QStringList values;
        const data::Recordset* rows = window->Result();
        for (int r = 0; r < rows->recordCount(); ++r)
            values << rows->displayText(r, 4);
        return values.join(QLatin1Char(' '));
    }

    // Posting ids returned by the fixture, compared with the window's postingId and used to alter
    // rows directly in the database.
    int m_in = 0, m_out = 0, m_back = 0, m_adj = 0;
};

// ---------------------------------------------------------------- opening

TEST_F(CorrectionWindowsTest, EachActionOpensItsWindowFilledFromTheRow) {
    struct Case {
        const char* key;
        const char* kind;
        int* id;
        const char* qty;
        const char* balance;
        const char* refBox;
        // Only the latest row of a part is marked as its balance row; here that is the adjustment.
        bool latest;
        int minutesLater; // posted a minute apart from the test's start
    };
    // Each balance is the running one after the row: 10, then 10 − 3 = 7, 7 + 2 = 9, 9 + 5 = 14.
    const Case cases[] = {
        {"IN-1", "FrmPtINEditDel", &m_in, "10", "10", "IN-1", false, 0},
        {"OUT-1", "FrmPtOutEditDel", &m_out, "3", "7", "OUT-1", false, 1},
        {"BACK-1", "FrmPtBackEditDel", &m_back, "2", "9", "BACK-1", false, 2},
        {"盘盈", "FrmPtAdjustEditDel", &m_adj, "5", "14", "盘盈", true, 3},
    };
    FrmPtSchListMH* window = list();
    ASSERT_NE(window, nullptr);
    // whoCall stays false until a double-click actually opens a correction window.
    EXPECT_FALSE(window->whoCall);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        doubleClick(window, QString::fromUtf8(c.key));
        CorrectionWindow* w = correction(c.kind);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->postingId, QString::number(*c.id));
        EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("P-1"));
        // The part cannot be changed in a correction, so its box is disabled.
        EXPECT_FALSE(w->Combo1->isEnabled());
        EXPECT_EQ(w->txtPartName->text(), QStringLiteral("零件P-1"));
        EXPECT_EQ(w->txtQty->text(), QString::fromUtf8(c.qty));
        EXPECT_EQ(w->txtBalance->text(), QString::fromUtf8(c.balance));
        EXPECT_EQ(w->txtRefNo->text(), QString::fromUtf8(c.refBox));
        EXPECT_EQ(w->txtInDate->text(), stamp(c.minutesLater));
        EXPECT_EQ(w->oldQty, QString::fromUtf8(c.qty).toInt());
        EXPECT_EQ(w->isBalanceRow, c.latest);
        // The quantity is read-only until Edit is pressed.
        EXPECT_FALSE(w->txtQty->isEnabled());
        // The stock-out window is the only one of the four without a search button.
        EXPECT_EQ(w->cmdSch == nullptr, QByteArray(c.kind) == "FrmPtOutEditDel");
    }
    // The adjustment remembers its reason as the old reason and keeps no old reference.
    EXPECT_EQ(correction("FrmPtAdjustEditDel")->oldReason, QStringLiteral("盘盈"));
    EXPECT_TRUE(correction("FrmPtAdjustEditDel")->oldRefNo.isEmpty());
    // The stock-out window shows the staff who made the posting.
    EXPECT_EQ(correction("FrmPtOutEditDel")->txtUser->text(), QStringLiteral("clerk"));
    EXPECT_TRUE(window->whoCall);
    // Opening fills the window without any dialog.
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // The search button opens the part catalogue for looking parts up; cancel closes.
    correction("FrmPtINEditDel")->cmdSch->click();
    // The part catalogue opens as a work window of its own.
    EXPECT_NE(ui::findWorkWindow(QStringLiteral("FrmSchInfoINa")), nullptr);
    correction("FrmPtINEditDel")->cmdCancel->click();
    // Events are run so the closed window is gone before the lookup.
    QApplication::processEvents();
    EXPECT_EQ(correction("FrmPtINEditDel"), nullptr);
}

// The table crosses roles with the number of days since posting: role 3 may correct a stock-in
// until day 3 but no adjustment, roles 1 and 2 are not held to the limit, and role 4 opens
// nothing.
TEST_F(CorrectionWindowsTest, WhoMayOpenWhatAndWhen) {
    // The postings were made today; the limit is 3 days.
    struct Case {
        short role;
        const char* key;
        const char* kind;
        int daysLater;
        bool opens;
        int note; // the status bar's message when nothing opens
    };
    const Case cases[] = {
        {3, "IN-1", "FrmPtINEditDel", 3, true, 0},
        {3, "IN-1", "FrmPtINEditDel", 4, false, 9332},
        {2, "IN-1", "FrmPtINEditDel", 80, true, 0},
        {1, "IN-1", "FrmPtINEditDel", 80, true, 0},
        {4, "IN-1", "FrmPtINEditDel", 0, false, 9334},
        {3, "盘盈", "FrmPtAdjustEditDel", 0, false, 9333},
        {2, "盘盈", "FrmPtAdjustEditDel", 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.role << " " << c.kind << " " << c.daysLater);
        // The clock is set to the last minute of the day, so day 3 still counts as within the
        // 3-day limit and day 4 does not.
        clock->set(QDateTime(startedAt.date().addDays(c.daysLater), QTime(23, 59)));
        FrmPtSchListMH* window = list(c.role);
        ASSERT_NE(window, nullptr);
        doubleClick(window, QString::fromUtf8(c.key));
        EXPECT_EQ(correction(c.kind) != nullptr, c.opens);
        // whoCall follows whether a window opened, not merely whether the row was double-clicked.
        EXPECT_EQ(window->whoCall, c.opens);
        // A refusal goes to the status bar, never to a dialog.
        EXPECT_TRUE(dialogs.messages.isEmpty());
        // When nothing opens the clerk is told why, in the status bar.
        const QString note = c.note == 9332 ? ui::msgText(session, c.note).arg(3)
                             : c.note       ? ui::msgText(session, c.note)
                                            : QString();
        // Message 9332 takes the limit of 3 days as its argument; the other notes have none.
        EXPECT_EQ(shell::mainWindow(session)->statusNote(), note);
        // Windows are closed between cases so each lookup sees only that case's window.
        testsupport::closeAllWindows();
    }
}

TEST_F(CorrectionWindowsTest, AnUnknownActionWordSaysErrorAndARowChangedSinceOpensNothing) {
    // A row is inserted whose action code is not one of the four the list opens windows for.
    testsupport::adminSql(QStringLiteral(
        "insert into tb_store (part_no,actions,min_qty,menu,balance,isbalance,staff,fill_date) "
        "values ('P-2',7,1,'ODD',5,'N','admin','2026-12-12 09:30:00')"));
    FrmPtSchListMH* window = list();
    doubleClick(window, QStringLiteral("ODD"));
    // The unknown action yields one critical dialog titled with the list's own title.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("error！"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);
    EXPECT_EQ(dialogs.messages[0].title, window->windowTitle());

    // OUT-1's quantity is changed behind the listed grid, so the listed row no longer matches the
    // database.
    testsupport::adminSql(QStringLiteral("update tb_store set min_qty=4 where id=%1").arg(m_out));
    doubleClick(window, QStringLiteral("OUT-1"));
    // The changed row opens nothing and adds no further dialog, as the count of 1 shows.
    EXPECT_EQ(correction("FrmPtOutEditDel"), nullptr);
    EXPECT_FALSE(window->whoCall);
    EXPECT_EQ(dialogs.messages.size(), 1);
}

// ---------------------------------------------------------------- edit

TEST_F(CorrectionWindowsTest, AnEditShowsItsEffectSavesReChainsAndRefreshesTheList) {
    FrmPtSchListMH* window = list();
    doubleClick(window, QStringLiteral("IN-1"));
    CorrectionWindow* w = correction("FrmPtINEditDel");
    ASSERT_NE(w, nullptr);
    // The effect line stays hidden until an edit starts.
    EXPECT_TRUE(w->lblEffect->isHidden());
    edit(w, QStringLiteral("2"), QStringLiteral("IN-1"));
    EXPECT_FALSE(w->lblEffect->isHidden());
    // Lowering 10 to 2 shifts this row and the three after it by −8: 2, −1, 1, 6. The lowest is
    // −1, so the line is coloured as a warning.
    EXPECT_EQ(w->lblEffect->text(),
              QStringLiteral("保存后本条及其后共 4 条记录的结存将变动 -8，变动后最低结存为 -1。"));
    EXPECT_TRUE(w->lblEffect->styleSheet().contains(QLatin1String("color")));
    w->txtQty->setText(QStringLiteral("12"));
    // Raising to 12 gives 12, 9, 11, 16 with lowest 9, and the warning colour goes.
    EXPECT_EQ(w->lblEffect->text(),
              QStringLiteral("保存后本条及其后共 4 条记录的结存将变动 +2，变动后最低结存为 9。"));
    EXPECT_TRUE(w->lblEffect->styleSheet().isEmpty());
    // The reference holds single quotes, which are stored as “ as the next check shows.
    w->txtRefNo->setText(QStringLiteral("IN-'1'"));
    w->cmdSave_Click();

    ASSERT_EQ(dialogs.messages.size(), 1);
    // The title names the stock-in correction and the text is message 292.
    EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 292));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("入库修改与删除成功！"));
    // The whole chain is rewritten from the changed row on, and only the latest row keeps the Y
    // mark.
    EXPECT_EQ(balances(QStringLiteral("P-1")), chain({"12 N", "9 N", "11 N", "16 Y"}));
    EXPECT_EQ(rows(QStringLiteral("P-1"), QStringLiteral("menu,local_money"))[0],
              QStringLiteral("IN-“1“\t60.00"));
    QApplication::processEvents();
    // A successful save closes the window.
    EXPECT_EQ(correction("FrmPtINEditDel"), nullptr);
    // The list is searched again and shows the new balances, followed by P-2's untouched 4.
    EXPECT_EQ(gridBalances(window), QStringLiteral("12 9 11 16 4"));
}

TEST_F(CorrectionWindowsTest, RefusedSavesWriteNothing) {
    struct Case {
        const char* name;
        const char* key;
        const char* kind;
        const char* qty;
        const char* ref;
        bool pressEdit;
        QString message;
    };
    // Every case must leave the ledger as it was and the window open. An unchanged entry, even
    // with only spaces added around the reason, gives 362. The stock-out of 11 exceeds the balance
    // of 10 before it. The return limit is the 3 of clerk's last stock-out.
    const Case cases[] = {
        {"unchanged", "IN-1", "FrmPtINEditDel", "10", "IN-1", true, ui::msgText(session, 362)},
        {"save without edit", "OUT-1", "FrmPtOutEditDel", "3", "OUT-1", false,
         ui::msgText(session, 362)},
        {"stock-in of 0", "IN-1", "FrmPtINEditDel", "0", "IN-1", true, ui::msgText(session, 479)},
        // Quantities are whole numbers: a fraction is refused, never rounded.
        {"a fraction of 1", "IN-1", "FrmPtINEditDel", "0.4", "IN-1", true,
         ui::msgText(session, 9132)},
        {"10.4", "IN-1", "FrmPtINEditDel", "10.4", "IN-1", true, ui::msgText(session, 9132)},
        {"letters", "IN-1", "FrmPtINEditDel", "abc", "IN-1", true, ui::msgText(session, 479)},
        {"not one number", "IN-1", "FrmPtINEditDel", "5/3", "IN-1", true,
         ui::msgText(session, 295)},
        {"out of range", "IN-1", "FrmPtINEditDel", "40000", "IN-1", true,
         QStringLiteral("数量超出范围，只能在-32768到32767之间！")},
        {"stock-out above the row's balance", "OUT-1", "FrmPtOutEditDel", "11", "OUT-1", true,
         QStringLiteral("出库数量比库存量大！")},
        // The refusal says the most that may be returned.
        {"return above the last stock-out", "BACK-1", "FrmPtBackEditDel", "4", "BACK-1", true,
         ui::msgText(session, 483) + QStringLiteral("\n") + ui::msgText(session, 9133).arg(3)},
        {"return of 0", "BACK-1", "FrmPtBackEditDel", "0", "BACK-1", true,
         ui::msgText(session, 295)},
        {"return of a fraction", "BACK-1", "FrmPtBackEditDel", "-0.4", "BACK-1", true,
         ui::msgText(session, 9132)},
        {"adjustment unchanged", "盘盈", "FrmPtAdjustEditDel", "5", " 盘盈 ", true,
         ui::msgText(session, 362)},
    };
    // The dump taken before any case is compared after each one, so no refused case may write
    // anything.
    const QString before = ledgerDump();
    FrmPtSchListMH* window = list();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dialogs are cleared per case so each case sees exactly its own refusal.
        dialogs.clear();
        doubleClick(window, QString::fromUtf8(c.key));
        CorrectionWindow* w = correction(c.kind);
        ASSERT_NE(w, nullptr);
        if (c.pressEdit)
            edit(w, QString::fromUtf8(c.qty), QString::fromUtf8(c.ref));
        w->cmdSave_Click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_EQ(ledgerDump(), before);
        EXPECT_EQ(correction(c.kind), w) << "the window stays open";
    }
}

TEST_F(CorrectionWindowsTest, StockOutAndReturnLimits) {
    // Stock-out 3 with balance 7 after it: raising it by 7 passes, by 8 is refused.
    FrmPtSchListMH* window = list();
    doubleClick(window, QStringLiteral("OUT-1"));
    CorrectionWindow* w = correction("FrmPtOutEditDel");
    // The balance before OUT-1 is 10, so a stock-out of 10 leaves 0: the chain becomes 10, 0, 2,
    // 7.
    edit(w, QStringLiteral("10"), QStringLiteral("OUT-1"));
    w->cmdSave_Click();
    EXPECT_EQ(dialogs.messages.last().title, QStringLiteral("出库修改与删除成功！"));
    EXPECT_EQ(balances(QStringLiteral("P-1")), chain({"10 N", "0 N", "2 N", "7 Y"}));

    // The last stock-out of the return's staff is now 10: 10 passes.
    dialogs.clear();
    doubleClick(window, QStringLiteral("BACK-1"));
    w = correction("FrmPtBackEditDel");
    // The return may now reach 10, and it lifts the chain after it to 10 and 15.
    edit(w, QStringLiteral("10"), QStringLiteral("BACK-1"));
    w->cmdSave_Click();
    EXPECT_EQ(dialogs.messages.last().title, QStringLiteral("退库修改与删除成功！"));
    EXPECT_EQ(balances(QStringLiteral("P-1")), chain({"10 N", "0 N", "10 N", "15 Y"}));
}

TEST_F(CorrectionWindowsTest, EveryCorrectionReChecksTheSafetyStock) {
    // P-1 has a safety stock of 8 and a current balance of 14.
    session.flags.belowSafety = false;
    FrmPtSchListMH* window = list();
    doubleClick(window, QStringLiteral("盘盈"));
    CorrectionWindow* w = correction("FrmPtAdjustEditDel");
    // Changing +5 to −2 takes the latest balance from 14 to 9 − 2 = 7.
    edit(w, QStringLiteral("-2"), QStringLiteral("盘亏"));
    w->cmdSave_Click();
    EXPECT_TRUE(session.flags.belowSafety); // 7 < 8

    // The adjustment is now found in the list by its new reason.
    doubleClick(window, QStringLiteral("盘亏"));
    w = correction("FrmPtAdjustEditDel");
    w->cmdDel_Click();
    // With the −2 row deleted, the balance is back to 9, which is not below 8.
    EXPECT_FALSE(session.flags.belowSafety); // 9
    // The row before the deleted latest row becomes the balance row.
    EXPECT_EQ(balances(QStringLiteral("P-1")), chain({"10 N", "7 N", "9 Y"}));
}

TEST_F(CorrectionWindowsTest, AnAdjustmentWritesItsReasonIntoBothColumns) {
    FrmPtSchListMH* window = list();
    doubleClick(window, QStringLiteral("盘盈"));
    CorrectionWindow* w = correction("FrmPtAdjustEditDel");
    // The reason mixes an emoji, an ASCII comma, a percent sign and a quote, and is far longer
    // than either column keeps.
    const QString reason = QStringLiteral("盘点差异😀,%'") + QString(120, QLatin1Char('x'));
    edit(w, QStringLiteral("2"), reason);
    w->cmdSave_Click();
    EXPECT_EQ(dialogs.messages.last().title, QStringLiteral("调整修改与删除成功！"));
    // Index 3 is the fourth P-1 row, the adjustment.
    const QStringList f =
        rows(QStringLiteral("P-1"),
             QStringLiteral("min_qty,balance,char_length(menu),char_length(aj_rsn),aj_rsn"))[3]
            .split(QLatin1Char('\t'));
    EXPECT_EQ(f[0], QStringLiteral("2"));
    // The new balance is 9 + 2 = 11.
    EXPECT_EQ(f[1], QStringLiteral("11"));
    // Cut by characters as the columns count them: the emoji is one of the 30 and of the 100.
    EXPECT_EQ(f[2], QStringLiteral("30"));
    EXPECT_EQ(f[3], QStringLiteral("100"));
    const QString stored = session.db()
                               .scalar(data::Statement::of(
                                   QStringLiteral("select aj_rsn from tb_store where id=?"), m_adj))
                               .toString();
    // The ASCII comma and single quote come back as the full-width ， and “, while % is kept.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("盘点差异😀，%“x"))) << stored.toStdString();
}

// ---------------------------------------------------------------- keys

TEST_F(CorrectionWindowsTest, QuantityKeysPassOnlyNumberCharactersWithoutAMessage) {
    FrmPtSchListMH* window = list();
    doubleClick(window, QStringLiteral("盘盈"));
    CorrectionWindow* adj = correction("FrmPtAdjustEditDel");
    adj->cmdEdit_Click();
    adj->txtQty->clear();
    dialogs.clear();
    // The letter is dropped silently, and the minus sign is accepted in the adjustment's quantity.
    QTest::keyClicks(adj->txtQty, QStringLiteral("-3a"));
    EXPECT_EQ(adj->txtQty->text(), QStringLiteral("-3"));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    doubleClick(window, QStringLiteral("IN-1"));
    CorrectionWindow* in = correction("FrmPtINEditDel");
    in->cmdEdit_Click();
    in->txtQty->clear();
    QTest::keyClicks(in->txtQty, QStringLiteral("1x"));
    EXPECT_EQ(in->txtQty->text(), QStringLiteral("1"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Return moves the focus on to the reference box without checking the value.
    QTest::keyClick(in->txtQty, Qt::Key_Return);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(in->txtRefNo->hasFocus());

    // A fraction is told when the box is left; the box keeps it and the focus.
    in->txtQty->setFocus();
    in->txtQty->setText(QStringLiteral("1.5"));
    // Leaving the box with Tab triggers the fraction check.
    in->txtRefNo->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 9132));
    EXPECT_EQ(in->txtQty->text(), QStringLiteral("1.5"));
    EXPECT_TRUE(in->txtQty->hasFocus());
}

TEST_F(CorrectionWindowsTest, ADoubleClickedWindowTakesTheFocusAndEnterOnSaveSaves) {
    FrmPtSchListMH* window = list();
    doubleClick(window, QStringLiteral("IN-1"));
    CorrectionWindow* in = correction("FrmPtINEditDel");
    ASSERT_NE(in, nullptr);
    // The window is the active one with the focus inside: Alt+E starts editing at once.
    EXPECT_TRUE(in->cmdEdit->hasFocus());
    // Alt+E goes to the focused widget and starts editing just as pressing Edit would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(in->txtQty->isEnabled());
    in->txtQty->setText(QStringLiteral("12"));
    in->cmdSave->setFocus();
    dialogs.clear();
    // Return on the focused Save button saves.
    QTest::keyClick(in->cmdSave, Qt::Key_Return);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("入库修改与删除成功！"));
    EXPECT_EQ(balances(QStringLiteral("P-1")), chain({"12 N", "9 N", "11 N", "16 Y"}));
}

// ---------------------------------------------------------------- delete

TEST_F(CorrectionWindowsTest, DeleteAsksWithTheEffectAndReChains) {
    FrmPtSchListMH* window = list();
    doubleClick(window, QStringLiteral("IN-1"));
    CorrectionWindow* w = correction("FrmPtINEditDel");
    // The quantity typed before deleting does not count: the listed one does.
    edit(w, QStringLiteral("1"), QStringLiteral("IN-1"));
    // The first question is answered No, so nothing is deleted.
    dialogs.answer(ui::MsgResult::No);
    w->cmdDel_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // Deleting IN-1's 10 shifts the three later rows by −10: 7, 9, 14 become −3, −1, 4, with
    // lowest −3.
    EXPECT_EQ(dialogs.messages[0].text,
              ui::msgText(session, 363) +
                  QStringLiteral("\n\n删除后其后 3 条记录的结存将变动 -10，变动后"
                                 "最低结存为 -3。"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Question);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::MsgButtons::YesNo);
    // All four P-1 rows are still there.
    EXPECT_EQ(rows(QStringLiteral("P-1"), QStringLiteral("id")).size(), 4);

    // Below zero: the administrator is asked again, No by default, and says Yes.
    dialogs.clear();
    dialogs.answer(ui::MsgResult::Yes);
    // Two Yes answers are queued: the first for the effect question, the second for the below-zero
    // confirmation.
    dialogs.answer(ui::MsgResult::Yes);
    w->cmdDel_Click();
    // Three dialogs appear: the question, the below-zero check with −3, and the success message.
    ASSERT_EQ(dialogs.messages.size(), 3);
    EXPECT_EQ(dialogs.messages[1].text, ui::msgText(session, 9130).arg(-3));
    EXPECT_EQ(dialogs.messages[1].defaultButton, ui::MsgResult::No);
    EXPECT_EQ(dialogs.messages.last().title, QStringLiteral("入库修改与删除成功！"));
    EXPECT_EQ(balances(QStringLiteral("P-1")), chain({"-3 N", "-1 N", "4 Y"}));
    QApplication::processEvents();
    // The list shows the three remaining P-1 rows and P-2's 4.
    EXPECT_EQ(gridBalances(window), QStringLiteral("-3 -1 4 4"));

    // The latest row: the question says so, and the row before takes the mark.
    dialogs.clear();
    doubleClick(window, QStringLiteral("盘盈"));
    w = correction("FrmPtAdjustEditDel");
    w->cmdDel_Click();
    // The question for the latest row ends with message 9105.
    EXPECT_TRUE(dialogs.messages[0].text.endsWith(ui::msgText(session, 9105)));
    EXPECT_EQ(balances(QStringLiteral("P-1")), chain({"-3 N", "-1 Y"}));
}

TEST_F(CorrectionWindowsTest, ACorrectionWaitingOnAnotherClerksLockCanBeCancelled) {
    FrmPtSchListMH* window = list();
    doubleClick(window, QStringLiteral("OUT-1"));
    CorrectionWindow* w = correction("FrmPtOutEditDel");
    ASSERT_NE(w, nullptr);
    // The session's lock wait is five seconds, so the blocked save is still waiting when it is
    // cancelled at 1200.
    session.db().execute(data::Statement(QStringLiteral("set session innodb_lock_wait_timeout=5")));
    const QString before = ledgerDump();
    edit(w, QStringLiteral("4"), QStringLiteral("OUT-2"));

    // Holds a lock on P-1 as another clerk's transaction would, so the save blocks.
    testsupport::PartLockHolder otherClerk(QStringLiteral("P-1"));
    testsupport::BusyLook look;
    testsupport::cancelBusySaveLater(w, 1200, &look);
    w->cmdSave_Click();
    // The busy look was shown while waiting, and the window was not closed by the cancel.
    EXPECT_TRUE(look.shown);
    EXPECT_FALSE(look.windowClosed);
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 9122));
    // The cancelled save wrote nothing.
    EXPECT_EQ(ledgerDump(), before);
    QApplication::processEvents();
    ASSERT_EQ(correction("FrmPtOutEditDel"), w) << "the window stays, with what was typed";
    EXPECT_EQ(w->txtQty->text(), QStringLiteral("4"));
    EXPECT_EQ(w->txtRefNo->text(), QStringLiteral("OUT-2"));

    otherClerk.release();
    dialogs.clear();
    w->cmdSave_Click();
    // Once the lock is released the same typed values save: 3 becomes 4, giving 10, 6, 8, 13.
    EXPECT_EQ(dialogs.messages.value(0).text, ui::msgText(session, 292));
    EXPECT_EQ(balances(QStringLiteral("P-1")), chain({"10 N", "6 N", "8 N", "13 Y"}));
}

TEST_F(CorrectionWindowsTest, ARowCorrectedElsewhereSinceListedIsNotWritten) {
    FrmPtSchListMH* window = list();
    doubleClick(window, QStringLiteral("OUT-1"));
    CorrectionWindow* w = correction("FrmPtOutEditDel");
    // The reference is changed behind the listed grid, so the window's row no longer matches the
    // database.
    testsupport::adminSql(
        QStringLiteral("update tb_store set menu='OUT-9' where id=%1").arg(m_out));
    const QString before = ledgerDump();
    edit(w, QStringLiteral("4"), QStringLiteral("OUT-1"));
    w->cmdSave_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // Message 9101 refuses the save, and the ledger keeps the other change only.
    EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 9101));
    EXPECT_EQ(ledgerDump(), before);
    QApplication::processEvents();
    // The window closes after the refusal instead of staying open.
    EXPECT_EQ(correction("FrmPtOutEditDel"), nullptr);
    // The list was searched again and shows the other clerk's reference.
    const data::Recordset* listed = window->Result();
    QStringList refs;
    for (int r = 0; r < listed->recordCount(); ++r)
        refs << listed->displayText(r, 7);
    EXPECT_TRUE(refs.contains(QStringLiteral("OUT-9")));
}

} // namespace
} // namespace correctiontest
