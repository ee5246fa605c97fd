// The four posting windows driven as a clerk drives them: what each writes, what each refuses,
// and what follows a save.
#include "LedgerWindowFixture.h"

#include "ledger/FrmPtAdjust.h"
#include "ledger/FrmPtBACK.h"
#include "ledger/FrmPtIN.h"
#include "ledger/FrmPtOUT.h"
#include "ui/QuantityBox.h"
#include "ui/Texts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace ledgertest;
using ledger::Action;

namespace {

// Types a part number into Combo1 and presses Enter, as a clerk picks a part.
void choosePart(ledger::PostingWindow* window, const QString& partNo) {
    // Calls the Enter handler directly after setting the text, which is what triggers the part
    // lookup.
    window->Combo1->setEditText(partNo);
    window->Combo1_KeyUp(Qt::Key_Return, 0);
    // Closes the combo's popup so that no list stays open between the steps of a test.
    window->Combo1->hidePopup();
}

} // namespace

class PostingWindowsTest : public LedgerWindowTest {};

TEST_F(PostingWindowsTest, StockInWritesEveryColumnOfTheFirstAndOfALaterPosting) {
    addPart(QStringLiteral("P-100001"), QStringLiteral("轴承"), 5);
    // Adds a currency with rate 8 that the cases below can choose in Combo3.
    testsupport::adminSql(
        QStringLiteral("insert into tb_exchg values(3,'欧元',8,'2026-01-01','N','Y','admin')"));
    auto* w = open<ledger::FrmPtIN>();
    // A newly opened window shows the local currency at rate 1.
    EXPECT_EQ(w->Combo3->currentText(), QStringLiteral("人民币"));
    EXPECT_EQ(w->txtRate->text(), QStringLiteral("1"));
    // Price typed before the quantity: the money boxes follow the quantity too.
    w->txtPrice->setText(QStringLiteral("2"));
    w->txtQty->setText(QStringLiteral("4"));
    // At rate 1 the local total is the price times the quantity: 2 × 4 = 8.00.
    EXPECT_EQ(w->txtLocalTotal->text(), QStringLiteral("8.00"));
    // The price is cleared so that the first case sets its own price.
    w->txtPrice->clear();

    const struct {
        const char* qty;
        const char* price;
        const char* currency;
        const char* ref;
        // The expected box texts, in the order total, rate, local price, local total.
        const char* shown[4];
        const char* row;
    } cases[] = {
        // First posting: balance is the quantity. 10 × 3 at rate 8: 0.375 rounds to the even 0.38.
        {"10",
         "3",
         "欧元",
         "A,1(x)",
         {"30.00", "8", "0.38", "3.75"},
         "P-100001\t{now}\tadmin\t1\t10\tA，1（x）\t10\tadmin\t{now}\tY\t"
         "欧元\t3.0000\t8.000000\t0.38\t3.75\tNULL\tNULL"},
        // A later posting adds to the balance; the old current row loses its mark.
        {"2",
         "12.5",
         "人民币",
         "O'Brien\\n 100%_",
         {"25.00", "1", "12.50", "25.00"},
         "P-100001\t{now}\tadmin\t1\t2\tO“Brien\\\\n 100%_\t12\tadmin\t{now}\tY\t"
         "人民币\t12.5000\t1.000000\t12.50\t25.00\tNULL\tNULL"},
    };
    for (const auto& c : cases) {
        choosePart(w, QStringLiteral("P-100001"));
        w->txtQty->setText(QString::fromUtf8(c.qty));
        w->txtRefNo->setText(QString::fromUtf8(c.ref));
        w->Combo3->setCurrentText(QString::fromUtf8(c.currency));
        w->txtPrice->setText(QString::fromUtf8(c.price));
        EXPECT_EQ((QStringList{w->txtTotal->text(), w->txtRate->text(), w->txtLocalPrice->text(),
                               w->txtLocalTotal->text()}),
                  (QStringList{QString::fromUtf8(c.shown[0]), QString::fromUtf8(c.shown[1]),
                               QString::fromUtf8(c.shown[2]), QString::fromUtf8(c.shown[3])}));
        dialogs.clear();
        // Clicks the button with the mouse so that the save goes through the button's signal.
        // Other tests call cmdSave_Click directly.
        QTest::mouseClick(w->cmdSave, Qt::LeftButton);
        // On failure the log lists every recorded text, so an unexpected extra box can be seen.
        ASSERT_EQ(dialogs.messages.size(), 1)
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("入库单填写成功！"));
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("操作成功！"));
        EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Information);
        EXPECT_EQ(lastRow(QStringLiteral("P-100001"),
                          QStringLiteral(
                              "part_no,t_date,staff,actions,min_qty,menu,balance,filler,fill_date,"
                              "isbalance,ori_bz,ori_price,ori_bz_rate,local_price,local_money,"
                              "aj_rsn,dis_local_money")),
                  QString::fromUtf8(c.row).replace(QStringLiteral("{now}"), stamp()));
        // Inputs cleared, the currency kept.
        EXPECT_TRUE(w->Combo1->currentText().isEmpty());
        EXPECT_TRUE(w->txtQty->text().isEmpty() && w->txtPrice->text().isEmpty() &&
                    w->txtRate->text().isEmpty() && w->txtBalance->text().isEmpty() &&
                    w->txtLocalTotal->text().isEmpty());
        EXPECT_EQ(w->Combo3->currentText(), QString::fromUtf8(c.currency));
    }
    // Only the newest row carries Y; the earlier current row was changed to N.
    EXPECT_EQ(rows(QStringLiteral("P-100001"), QStringLiteral("isbalance")),
              (QStringList{QStringLiteral("N"), QStringLiteral("Y")}));
    // 12 is not below the safety stock of 5: the warning is off.
    EXPECT_FALSE(session.flags.belowSafety);
}

TEST_F(PostingWindowsTest, StockInRefusals) {
    addPart(QStringLiteral("P-200001"));
    // A currency whose rate is 0, used by the rate case below.
    testsupport::adminSql(
        QStringLiteral("insert into tb_exchg values(3,'旧币',0,'2020-01-01','N','Y','admin')"));
    auto* w = open<ledger::FrmPtIN>();
    const struct {
        const char* part;
        const char* qty;
        const char* ref;
        const char* price;
        const char* currency;
        const char* message;
    } cases[] = {
        {"NOPART", "1", "R", "1", "人民币", "物品编码不存在！"},
        {"P-200001", "0", "R", "1", "人民币", "请填写入库数量！"},
        // Quantities are whole numbers: a fraction is refused, never rounded away.
        {"P-200001", "0.4", "R", "1", "人民币", "数量必须是整数！"},
        {"P-200001", "2.5", "R", "1", "人民币", "数量必须是整数！"},
        {"P-200001", "5/3", "R", "1", "人民币", "请输入有效的数字！"},
        {"P-200001", "40000", "R", "1", "人民币", "数量超出范围，只能在-32768到32767之间！"},
        {"P-200001", "3", "  ", "1", "人民币", "请填写入库单编码！"},
        {"P-200001", "3", "R", "0", "人民币", "请填写价格！"},
        // A rate of 0 from older data: refused instead of dividing by it.
        {"P-200001", "3", "R", "2", "旧币", "该币种的汇率为0，不能用于入库，请先设置汇率！"},
        {"P-200001", "3", "R", "99999999999999", "人民币", "金额超出范围！"},
    };
    for (const auto& c : cases) {
        choosePart(w, QString::fromUtf8(c.part));
        w->txtQty->setText(QString::fromUtf8(c.qty));
        w->txtRefNo->setText(QString::fromUtf8(c.ref));
        w->Combo3->setCurrentText(QString::fromUtf8(c.currency));
        w->txtPrice->setText(QString::fromUtf8(c.price));
        dialogs.clear();
        w->cmdSave_Click();
        ASSERT_EQ(dialogs.messages.size(), 1) << c.message;
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.message));
        // A refusal uses the window's own title as its caption.
        EXPECT_EQ(dialogs.messages[0].title, w->windowTitle());
    }
    // After all the refusals the ledger is still empty.
    EXPECT_EQ(ledgerDump(), QString());
}

TEST_F(PostingWindowsTest, AFractionIsRefusedOnLeavingTheBoxAndAtSave) {
    addPart(QStringLiteral("P-250001"));
    auto* w = open<ledger::FrmPtIN>();
    choosePart(w, QStringLiteral("P-250001"));
    w->txtPrice->setText(QStringLiteral("1"));
    // The window must be active for the focus changes below to deliver focus events during the
    // test.
    QApplication::setActiveWindow(w);
    w->txtQty->setFocus();
    dialogs.clear();
    // While typing, the box accepts the digits and the point.
    QTest::keyClicks(w->txtQty, QStringLiteral("2.5"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "no message while typing";
    // Leaving the box tells the clerk; the box keeps the text and the focus.
    w->txtRefNo->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("数量必须是整数！"));
    EXPECT_EQ(dialogs.messages[0].title, w->windowTitle());
    EXPECT_EQ(w->txtQty->text(), QStringLiteral("2.5"));
    // Focus goes back to the quantity box so the clerk can correct it.
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w->txtQty));
    // A whole number written with decimals is one: it shows as stored and the focus moves on.
    w->txtQty->setText(QStringLiteral("3.0"));
    dialogs.clear();
    w->txtRefNo->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // 3.0 is rewritten as 3 when the box is left.
    EXPECT_EQ(w->txtQty->text(), QStringLiteral("3"));
    w->txtRefNo->setText(QStringLiteral("R-1"));
    // At save, as on leaving: nothing is written.
    w->txtQty->setText(QStringLiteral("3.5"));
    dialogs.clear();
    w->cmdSave_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("数量必须是整数！"));
    // The refused text stays in the box.
    EXPECT_EQ(w->txtQty->text(), QStringLiteral("3.5"));
    EXPECT_TRUE(rows(QStringLiteral("P-250001"), QStringLiteral("id")).isEmpty());

    auto* a = open<ledger::FrmPtAdjust>();
    choosePart(a, QStringLiteral("P-250001"));
    // The adjustment window, which takes signed quantities, refuses a negative fraction in the
    // same way.
    a->txtQty->setText(QStringLiteral("-0.4"));
    a->txtReason->setText(QStringLiteral("盘点"));
    dialogs.clear();
    a->cmdSave_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("数量必须是整数！"));
    EXPECT_TRUE(rows(QStringLiteral("P-250001"), QStringLiteral("id")).isEmpty());
}

TEST_F(PostingWindowsTest, AmountsUpToTheLimitPostAndBeyondItAreRefusedInTheWindowsWords) {
    addPart(QStringLiteral("P-260001"));
    auto* in = open<ledger::FrmPtIN>();
    choosePart(in, QStringLiteral("P-260001"));
    in->txtQty->setText(QStringLiteral("1"));
    in->txtRefNo->setText(QStringLiteral("R-1"));
    // 9999999999999.99 × 1 at rate 1 is exactly the largest amount, and it posts.
    in->txtPrice->setText(QStringLiteral("9999999999999.99"));
    EXPECT_EQ(in->txtLocalTotal->text(), QStringLiteral("9999999999999.99"));
    dialogs.clear();
    in->cmdSave_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("入库单填写成功！"));
    EXPECT_EQ(lastRow(QStringLiteral("P-260001"), QStringLiteral("local_price,local_money")),
              QStringLiteral("9999999999999.99\t9999999999999.99"));

    // Two more units at that average would be worth twice the limit: refused, nothing written.
    auto* adjust = open<ledger::FrmPtAdjust>();
    choosePart(adjust, QStringLiteral("P-260001"));
    // Three units at that average price come to about three times the limit; adding two alone is
    // already twice the limit.
    adjust->txtQty->setText(QStringLiteral("2"));
    adjust->txtReason->setText(QStringLiteral("盘点"));
    const QString before = ledgerDump();
    dialogs.clear();
    adjust->cmdSave_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("金额超出范围！"));
    EXPECT_EQ(dialogs.messages[0].title, adjust->windowTitle());
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Exclamation);
    EXPECT_EQ(ledgerDump(), before);
    // The quantity stays in the box so the clerk can change it.
    EXPECT_EQ(adjust->txtQty->text(), QStringLiteral("2"));
}

TEST_F(PostingWindowsTest, StockOutAtTheAveragePriceAndOnTheRealBalance) {
    addPart(QStringLiteral("P-300001"));
    addPart(QStringLiteral("P-300002"));
    // Two stock-ins give 40 units worth 180, so the average price is 4.50. Issuing 3 leaves 37 at
    // a value of 13.50.
    post(Action::StockIn, QStringLiteral("P-300001"), 10, QStringLiteral("admin"), 30);
    post(Action::StockIn, QStringLiteral("P-300001"), 30, QStringLiteral("admin"), 150);
    post(Action::StockIn, QStringLiteral("P-300002"), 3, QStringLiteral("admin"), 2);
    auto* w = open<ledger::FrmPtOUT>();

    const struct {
        const char* part;
        const char* qty;
        const char* row;
    } cases[] = {
        {"P-300001", "3", "2\t3\tCK-1\t37\t4.50\t13.50\tY"},
        // Average 2/3: the price is stored as 0.67 and 3 units as 2.01.
        {"P-300002", "3", "2\t3\tCK-1\t0\t0.67\t2.01\tY"},
    };
    for (const auto& c : cases) {
        choosePart(w, QString::fromUtf8(c.part));
        w->txtQty->setText(QString::fromUtf8(c.qty));
        w->txtRefNo->setText(QStringLiteral("CK-1"));
        dialogs.clear();
        w->cmdSave_Click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("出库单填写成功！"));
        EXPECT_EQ(lastRow(QString::fromUtf8(c.part),
                          QStringLiteral(
                              "actions,min_qty,menu,balance,local_price,local_money,isbalance")),
                  QString::fromUtf8(c.row));
    }

    // More than the shown stock is refused before anything is read.
    choosePart(w, QStringLiteral("P-300001"));
    // 38 is one more than the 37 on display.
    w->txtQty->setText(QStringLiteral("38"));
    w->txtRefNo->setText(QStringLiteral("CK-2"));
    dialogs.clear();
    w->cmdSave_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("出库数量比库存量大！"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("数量填写错误！"));

    // Another clerk issues 30 meanwhile: the window still shows 37, the ledger holds 7.
    testsupport::makeUser(QStringLiteral("clerk2"), 3);
    const std::unique_ptr<data::Connection> other = testsupport::ownLink(QStringLiteral("clerk2"));
    ledger::Posting theirs;
    theirs.action = Action::StockOut;
    theirs.partNo = QStringLiteral("P-300001");
    theirs.quantity = *core::Quantity::of(30);
    theirs.userId = QStringLiteral("clerk2");
    theirs.reference = QStringLiteral("CK-9");
    ASSERT_EQ(ledger::postMovement(*other, theirs).balance, 7);
    // The window still shows the balance it read when the part was chosen.
    EXPECT_EQ(w->txtBalance->text(), QStringLiteral("37"));
    w->txtQty->setText(QStringLiteral("10"));
    dialogs.clear();
    w->cmdSave_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("出库数量比库存量大！"));
    // The refused save has re-read the balance, and the box now shows the real 7.
    EXPECT_EQ(w->txtBalance->text(), QStringLiteral("7"));
    // Within the real stock it posts on the real balance.
    w->txtQty->setText(QStringLiteral("7"));
    dialogs.clear();
    w->cmdSave_Click();
    EXPECT_EQ(dialogs.messages.value(0).title, QStringLiteral("出库单填写成功！"));
    // The first two rows are the stock-ins. After them come this window's 37, the other clerk's 7
    // and the final 0, and only the last is marked current.
    EXPECT_EQ(
        rows(QStringLiteral("P-300001"), QStringLiteral("balance,isbalance")).mid(2),
        (QStringList{QStringLiteral("37\tN"), QStringLiteral("7\tN"), QStringLiteral("0\tY")}));
}

TEST_F(PostingWindowsTest, AdjustmentIsSignedAndNeedsAReason) {
    addPart(QStringLiteral("P-400001"), QStringLiteral("垫片"), 2);
    // 7 units worth 31.5 give an average price of 4.50.
    post(Action::StockIn, QStringLiteral("P-400001"), 7, QStringLiteral("admin"), 31.5);
    auto* w = open<ledger::FrmPtAdjust>();

    // Stock 7, adjustment -10 at average 4.5: balance -3, money -45; the box takes the first 100
    // characters of a reason of 152, and the save trims them.
    const QString reason = QStringLiteral("盘点差异") + QString(146, QLatin1Char('x'));
    choosePart(w, QStringLiteral("P-400001"));
    EXPECT_EQ(w->txtBalance->text(), QStringLiteral("7"));
    w->txtQty->setText(QStringLiteral("-10"));
    w->txtReason->setText(QStringLiteral("  ") + reason);
    EXPECT_EQ(w->txtReason->text(), (QStringLiteral("  ") + reason).left(100));
    // Below zero after the administrator's Yes to the question.
    dialogs.answer(ui::MsgResult::Yes);
    w->cmdSave_Click();
    // The first box is the Yes/No question about going below zero, and the second is the result.
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::MsgButtons::YesNo);
    EXPECT_EQ(dialogs.messages[1].title, QStringLiteral("调整库存量"));
    EXPECT_EQ(lastRow(QStringLiteral("P-400001"),
                      QStringLiteral(
                          "actions,min_qty,balance,menu,local_price,local_money,isbalance,aj_rsn")),
              QStringLiteral("4\t-10\t-3\tNULL\t4.50\t-45.00\tY\t") + reason.left(98));
    // The balance of −3 is below the safety stock of 2, so the warning flag is set.
    EXPECT_TRUE(session.flags.belowSafety);

    const struct {
        const char* qty;
        const char* reason;
        const char* message;
    } refusals[] = {
        {"0", "盘点", "请填写调整数量！"},
        {"-2", "   ", "必须写明调整原因！"},
        {"-40000", "盘点", "数量超出范围，只能在-32768到32767之间！"},
    };
    for (const auto& r : refusals) {
        choosePart(w, QStringLiteral("P-400001"));
        w->txtQty->setText(QString::fromUtf8(r.qty));
        w->txtReason->setText(QString::fromUtf8(r.reason));
        dialogs.clear();
        w->cmdSave_Click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(r.message));
    }
    // Only the stock-in and the one accepted adjustment exist.
    EXPECT_EQ(rows(QStringLiteral("P-400001"), QStringLiteral("id")).size(), 2);
}

TEST_F(PostingWindowsTest, ReturnIsCheckedAgainstTheLatestStockOutOfTheStaffMember) {
    addPart(QStringLiteral("P-500001"));
    addUser(QStringLiteral("clerk1"), 3);
    addUser(QStringLiteral("boss"), 1);
    post(Action::StockIn, QStringLiteral("P-500001"), 20, QStringLiteral("admin"), 40);
    // The first stock-out is dated a day earlier. This makes the two-unit stock-out of today the
    // latest one.
    clock->set(startedAt.addDays(-1));
    post(Action::StockOut, QStringLiteral("P-500001"), 5, QStringLiteral("clerk1"));
    clock->set(startedAt);
    post(Action::StockOut, QStringLiteral("P-500001"), 2, QStringLiteral("clerk1"));

    const struct {
        const char* user;
        const char* chosen;
        const char* qty;
        const char* message;
    } cases[] = {
        // Issued 5 yesterday and 2 today: at most 2 now, each return checked on its own.
        // The refusal says the most that may be returned.
        {"clerk1", "", "3", "退库数量多于最后一次出库！\n最多可退 2。"},
        {"clerk1", "", "2", "操作成功！"},
        {"clerk1", "", "2", "操作成功！"},
        // Never issued the part, although it has stock.
        {"admin", "", "1", "该用户没有此物品的出库记录，不能退库！"},
        // The proxy account returns for the user it chose; without a choice nothing was issued.
        {"dkitmuzxw", "", "1", "该用户没有此物品的出库记录，不能退库！"},
        {"dkitmuzxw", "clerk1", "1", "操作成功！"},
    };
    for (const auto& c : cases) {
        // Each case acts as its user with role 3 and opens a new return window.
        actAs(QString::fromUtf8(c.user), 3);
        auto* w = open<ledger::FrmPtBACK>();
        if (*c.chosen) {
            // The user list of the return window does not offer boss, a role-1 user.
            EXPECT_EQ(w->Combo2->findText(QStringLiteral("boss")), -1);
            w->Combo2->setCurrentText(QString::fromUtf8(c.chosen));
        }
        choosePart(w, QStringLiteral("P-500001"));
        w->txtQty->setText(QString::fromUtf8(c.qty));
        w->txtRefNo->setText(QStringLiteral("TK-1"));
        dialogs.clear();
        w->cmdSave_Click();
        ASSERT_EQ(dialogs.messages.size(), 1) << c.user;
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.message)) << c.user << " " << c.qty;
        // The window is closed so that the next case starts from a newly opened one.
        w->close();
    }
    EXPECT_EQ(rows(QStringLiteral("P-500001"),
                   QStringLiteral("actions,min_qty,balance,staff,filler,local_price,local_money")),
              (QStringList{QStringLiteral("1\t20\t20\tadmin\tadmin\t2.00\t40.00"),
                           QStringLiteral("2\t5\t15\tclerk1\tclerk1\t2.00\t10.00"),
                           QStringLiteral("2\t2\t13\tclerk1\tclerk1\t2.00\t4.00"),
                           QStringLiteral("3\t2\t15\tclerk1\tclerk1\t2.00\t4.00"),
                           QStringLiteral("3\t2\t17\tclerk1\tclerk1\t2.00\t4.00"),
                           QStringLiteral("3\t1\t18\tdkitmuzxw\tdkitmuzxw\t2.00\t2.00")}));
}

TEST_F(PostingWindowsTest, ProxyAccountMustChooseAUserForStockInAndOut) {
    addPart(QStringLiteral("P-600001"));
    addUser(QStringLiteral("clerk1"), 3);
    addUser(QStringLiteral("manager"), 2);
    addUser(QStringLiteral("guest"), 4);
    actAs(QStringLiteral("dkitmuzxw"), 3);
    auto* in = open<ledger::FrmPtIN>();
    // For this account the user box is hidden and a choice of users is shown in its place.
    EXPECT_FALSE(in->txtUser->isVisible());
    EXPECT_TRUE(in->Combo2->isVisible());
    QStringList listed;
    for (int i = 0; i < in->Combo2->count(); ++i)
        listed << in->Combo2->itemText(i);
    // Sorted because the combo's order is not part of what is checked. The list contains neither
    // guest, a role-4 user, nor admin.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("clerk1"), QStringLiteral("manager")}));
    // No user is preselected, so a save without a choice is refused.
    EXPECT_EQ(in->Combo2->currentIndex(), -1);

    choosePart(in, QStringLiteral("P-600001"));
    EXPECT_TRUE(in->txtUser->text().isEmpty());
    in->txtQty->setText(QStringLiteral("4"));
    in->txtRefNo->setText(QStringLiteral("RK-1"));
    in->txtPrice->setText(QStringLiteral("1"));
    in->cmdSave_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("请选择代录的用户！"));
    in->Combo2->setCurrentText(QStringLiteral("manager"));
    dialogs.clear();
    in->cmdSave_Click();
    EXPECT_EQ(dialogs.messages.value(0).title, QStringLiteral("入库单填写成功！"));
    // After choosing manager, the row still names dkitmuzxw as staff and filler, and the balance
    // starts at 4.
    EXPECT_EQ(lastRow(QStringLiteral("P-600001"), QStringLiteral("staff,filler,balance")),
              QStringLiteral("dkitmuzxw\tdkitmuzxw\t4"));
}

TEST_F(PostingWindowsTest, QuantityBoxesTakeWhatTheLedgerHoldsWithoutAMessagePerKey) {
    addPart(QStringLiteral("P-700001"));
    auto* w = open<ledger::FrmPtOUT>();
    auto* a = open<ledger::FrmPtAdjust>();
    const struct {
        ui::QuantityBox* box;
        const char* typed;
        const char* shown;
    } cases[] = {
        // Letters and a minus where only sizes count are dropped; Backspace works.
        {w->txtQty, "1a2", "12"},
        {w->txtQty, "-3", "3"},
        {w->txtQty, "12\b", "1"},
        // Nothing beyond what the ledger holds can be typed.
        {w->txtQty, "999999", "9999"},
        {w->txtQty, "32767", "32767"},
        {w->txtQty, "32768", "3276"},
        {a->txtQty, "-3x", "-3"},
        {a->txtQty, "-32768", "-32768"},
        {a->txtQty, "-32769", "-3276"},
    };
    for (const auto& c : cases) {
        c.box->clear();
        dialogs.clear();
        // The characters are sent one at a time so that '\b' can be turned into a real Backspace
        // key.
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            if (ch == QLatin1Char('\b'))
                QTest::keyClick(c.box, Qt::Key_Backspace);
            else
                QTest::keyClicks(c.box, QString(ch));
        }
        EXPECT_EQ(c.box->text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_TRUE(dialogs.messages.isEmpty()) << c.typed;
    }

    // Enter without a quantity the window allows is refused; with one it moves on to the
    // voucher number. Leaving with a negative stock-out quantity (pasted) empties the box.
    QApplication::setActiveWindow(w);
    w->txtQty->setText(QStringLiteral("0"));
    w->txtQty->setFocus();
    dialogs.clear();
    QTest::keyClick(w->txtQty, Qt::Key_Return);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("请输入一个正数！"));
    w->txtQty->setText(QStringLiteral("5"));
    w->txtQty->setFocus();
    QTest::keyClick(w->txtQty, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w->txtRefNo));
    // Setting the text directly bypasses the key filter, as pasting does. Leaving the box then
    // clears it.
    w->txtQty->setText(QStringLiteral("-5"));
    w->txtQty->setFocus();
    w->txtRefNo->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(w->txtQty->text().isEmpty());
}

TEST_F(PostingWindowsTest, EnterOnTheFocusedSaveButtonSaves) {
    addPart(QStringLiteral("P-710001"));
    post(Action::StockIn, QStringLiteral("P-710001"), 10, QStringLiteral("admin"), 10);
    auto* w = open<ledger::FrmPtOUT>();
    choosePart(w, QStringLiteral("P-710001"));
    w->txtQty->setText(QStringLiteral("4"));
    w->txtRefNo->setText(QStringLiteral("CK-1"));
    QApplication::setActiveWindow(w);
    w->cmdSave->setFocus();
    dialogs.clear();
    // Enter on the focused save button runs the save: 10 − 4 leaves 6.
    QTest::keyClick(w->cmdSave, Qt::Key_Return);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("出库单填写成功！"));
    EXPECT_EQ(lastRow(QStringLiteral("P-710001"), QStringLiteral("min_qty,balance")),
              QStringLiteral("4\t6"));
}

TEST_F(PostingWindowsTest, ASaveAfterTheLinkWasLostRunsOnANewLink) {
    addPart(QStringLiteral("P-800001"));
    post(Action::StockIn, QStringLiteral("P-800001"), 10, QStringLiteral("admin"), 10);
    auto* w = open<ledger::FrmPtOUT>();
    choosePart(w, QStringLiteral("P-800001"));
    // As after a restart of the server: the link is gone, the server is back.
    testsupport::adminSql(QStringLiteral("KILL %1").arg(session.db().serverThreadId()));
    w->txtQty->setText(QStringLiteral("4"));
    w->txtRefNo->setText(QStringLiteral("CK-1"));
    w->cmdSave_Click();
    EXPECT_EQ(dialogs.messages.value(0).title, QStringLiteral("出库单填写成功！"));
    // The stock-out posts in full on the new link: 10 − 4 = 6, marked current.
    EXPECT_EQ(lastRow(QStringLiteral("P-800001"), QStringLiteral("balance,isbalance")),
              QStringLiteral("6\tY"));
}

TEST_F(PostingWindowsTest, ASaveWaitingOnAnotherClerksLockCanBeCancelled) {
    addPart(QStringLiteral("P-810001"));
    post(Action::StockIn, QStringLiteral("P-810001"), 10, QStringLiteral("admin"), 10);
    auto* w = open<ledger::FrmPtOUT>();
    choosePart(w, QStringLiteral("P-810001"));
    w->txtQty->setText(QStringLiteral("4"));
    w->txtRefNo->setText(QStringLiteral("CK-1"));
    // Should the indicator never show, the save ends on its own instead of after minutes.
    session.db().execute(data::Statement(QStringLiteral("set session innodb_lock_wait_timeout=5")));
    const QStringList before = rows(QStringLiteral("P-810001"), QStringLiteral("id,isbalance"));

    // Holds a lock on the part from another connection, so the save below waits for it.
    testsupport::PartLockHolder otherClerk(QStringLiteral("P-810001"));
    testsupport::BusyLook look;
    // After 1200 ms this presses cancel on the busy indicator and records what the indicator
    // showed in look.
    testsupport::cancelBusySaveLater(w, 1200, &look);
    dialogs.clear();
    w->cmdSave_Click();
    // The indicator was shown, application-modal, with the text of message 9120.
    EXPECT_TRUE(look.shown);
    EXPECT_TRUE(look.applicationModal);
    EXPECT_EQ(look.text, ui::msgText(session, 9120));
    EXPECT_FALSE(look.windowClosed) << "a window that waits for its save stays open";
    EXPECT_TRUE(look.shownAfterCancel) << "the modal box stays until the save has ended";
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("已取消保存：本次修改未保存。窗口中录入的内容仍然保留。"));
    EXPECT_EQ(dialogs.messages[0].title, w->windowTitle());
    // The cancelled save wrote nothing, and the part, quantity and voucher number are still in the
    // window.
    EXPECT_EQ(rows(QStringLiteral("P-810001"), QStringLiteral("id,isbalance")), before);
    EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("P-810001"));
    EXPECT_EQ(w->txtQty->text(), QStringLiteral("4"));
    EXPECT_EQ(w->txtRefNo->text(), QStringLiteral("CK-1"));
    EXPECT_TRUE(w->isVisible());

    // Once the other clerk is done, the same save goes through.
    otherClerk.release();
    dialogs.clear();
    w->cmdSave_Click();
    EXPECT_EQ(dialogs.messages.value(0).title, QStringLiteral("出库单填写成功！"));
    // The retried save posts normally: balance 6 with voucher CK-1.
    EXPECT_EQ(lastRow(QStringLiteral("P-810001"), QStringLiteral("min_qty,menu,balance,isbalance")),
              QStringLiteral("4\tCK-1\t6\tY"));
}

// A save that the server gives up on says what that means for it, above the driver's text.
TEST_F(PostingWindowsTest, ASaveGivenUpAfterEveryRetrySaysItWasNotSaved) {
    addPart(QStringLiteral("P-810002"));
    post(Action::StockIn, QStringLiteral("P-810002"), 10, QStringLiteral("admin"), 10);
    auto* w = open<ledger::FrmPtOUT>();
    choosePart(w, QStringLiteral("P-810002"));
    w->txtQty->setText(QStringLiteral("4"));
    w->txtRefNo->setText(QStringLiteral("CK-2"));
    // With a one-second wait the server gives up while the other connection still holds the lock.
    session.db().execute(data::Statement(QStringLiteral("set session innodb_lock_wait_timeout=1")));
    const QStringList before = rows(QStringLiteral("P-810002"), QStringLiteral("id,isbalance"));
    testsupport::PartLockHolder otherClerk(QStringLiteral("P-810002"));
    dialogs.clear();
    w->cmdSave_Click();
    ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.texts().join(u'|').toStdString();
    // The window's own text comes first, and the server's text follows it.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(ui::msgText(session, 9113)))
        << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("Lock wait timeout")));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);
    // Nothing was written, and the quantity is kept for another try.
    EXPECT_EQ(rows(QStringLiteral("P-810002"), QStringLiteral("id,isbalance")), before);
    EXPECT_EQ(w->txtQty->text(), QStringLiteral("4"));
    // Releases the held lock before the test ends.
    otherClerk.release();
}

TEST_F(PostingWindowsTest, StockInWindowPicture) {
    // KORVANE_SCREENSHOT_DIR=docs keeps the picture for the documentation.
    addPart(QStringLiteral("BRG-6204"), QStringLiteral("深沟球轴承 6204-2RS"));
    post(Action::StockIn, QStringLiteral("BRG-6204"), 40, QStringLiteral("admin"), 460);
    auto* w = open<ledger::FrmPtIN>();
    // The width is fixed and the height taken from the size hint, so the picture has the same
    // layout on every run.
    w->resize(640, w->sizeHint().height());
    choosePart(w, QStringLiteral("BRG-6204"));
    w->txtQty->setText(QStringLiteral("10"));
    w->txtRefNo->setText(QStringLiteral("RK-2026-1212"));
    // The conversion uses the rate the seeded data holds for this currency. Ten units showing
    // 125.00 give a local price of 12.50.
    w->Combo3->setCurrentText(QStringLiteral("美元"));
    w->txtPrice->setText(QStringLiteral("1.75"));
    EXPECT_EQ(w->txtLocalTotal->text(), QStringLiteral("125.00"));
    EXPECT_EQ(w->txtLocalPrice->text(), QStringLiteral("12.50"));
    const QImage picture = w->grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // Without the variable the picture goes to the temporary folder.
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR", QDir::tempPath());
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/FrmPtIN.png")));
}
