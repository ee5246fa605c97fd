// The part-number lookup group shared by the posting windows, and the registration of new parts.
#include "LedgerWindowFixture.h"

#include "ledger/FrmPtAdjust.h"
#include "ledger/FrmPtIN.h"
#include "ledger/FrmPtNewIN.h"
#include "ledger/FrmPtOUT.h"
#include "ledger/LedgerWindows.h"
#include "queries/FrmSchInfoINa.h"
#include "ui/Texts.h"
#include "ui/WorkWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace ledgertest;
using ledger::Action;

// Seven parts whose numbers differ in case and length and hold %, _ or an apostrophe. Only AB2001
// holds stock: 12 units worth 24.
class LookupTest : public LedgerWindowTest {
protected:
    void SetUp() override {
        LedgerWindowTest::SetUp();
        for (const char* p : {"AB100", "AB2001", "ab-300", "ABX", "B%_01", "ZZ9000", "O'RING"})
            addPart(QString::fromUtf8(p), QStringLiteral("名称") + QString::fromUtf8(p));
        post(Action::StockIn, QStringLiteral("AB2001"), 12, QStringLiteral("admin"), 24);
    }

    // Reads the combo's items in order, to compare the list a lookup left behind.
    static QStringList listed(QComboBox* box) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    }
};

TEST_F(LookupTest, EnterListsByPrefixOrLooksUpExactly) {
    auto* w = open<ledger::FrmPtOUT>();
    // Every part in the order the list shows them. ab-300 comes before AB100, so the order does
    // not put capitals first.
    const QStringList all{QStringLiteral("ab-300"), QStringLiteral("AB100"),
                          QStringLiteral("AB2001"), QStringLiteral("ABX"),
                          QStringLiteral("B%_01"),  QStringLiteral("O'RING"),
                          QStringLiteral("ZZ9000")};
    // Each typed text with the list Enter leaves. A prefix matches regardless of case, and QQ
    // keeps the list the B% case built.
    const struct {
        const char* typed;
        QStringList list;
    } cases[] = {
        {"AB",
         {QStringLiteral("ab-300"), QStringLiteral("AB100"), QStringLiteral("AB2001"),
          QStringLiteral("ABX")}},
        {"B%", {QStringLiteral("B%_01")}}, // % and _ are characters, not wildcards
        {"QQ", {QStringLiteral("B%_01")}}, // no match: the list stays as it was
        {"'", all},                        // an apostrophe or a comma lists every part
        {"A,", all},
        {"  ", all},
    };
    for (const auto& c : cases) {
        w->Combo1->setEditText(QString::fromUtf8(c.typed));
        // A real key event here. After each round the typed text must still be in the box even
        // though the list under it was rebuilt.
        QTest::keyClick(w->Combo1, Qt::Key_Return);
        w->Combo1->hidePopup();
        EXPECT_EQ(listed(w->Combo1), c.list) << c.typed;
        EXPECT_EQ(w->Combo1->currentText(), QString::fromUtf8(c.typed));
    }
    // None of these short texts brings up a message.
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Six characters and Enter: exact lookup, the part's data, the focus moves on.
    QApplication::setActiveWindow(w);
    w->Combo1->setEditText(QStringLiteral("AB2001"));
    // The box needs the focus in an active window before Enter. Otherwise the check of where the
    // focus went after the lookup tells nothing.
    w->Combo1->setFocus();
    QTest::keyClick(w->Combo1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(w->txtQty));
    EXPECT_EQ(w->txtPartName->text(), QStringLiteral("名称AB2001"));
    EXPECT_EQ(w->txtPartName->cursorPosition(), 0) << "a long name shows its start";
    // 12 is the stock-in posted in SetUp.
    EXPECT_EQ(w->txtBalance->text(), QStringLiteral("12"));
    EXPECT_EQ(w->txtUser->text(), QStringLiteral("系统管理员"));
    // The in-date box shows today in the form stamp gives for offset 0.
    EXPECT_EQ(w->txtInDate->text(), stamp(0, QStringLiteral("yyyy-MM-dd")));

    // Unknown six-character number: message 296; arrow keys clear the boxes first, then look up.
    const struct {
        Qt::Key key;
        const char* typed;
        int messages;
        const char* balance;
    } keys[] = {
        {Qt::Key_Return, "NOSUCH", 1, "12"},
        {Qt::Key_Down, "NOSUCH", 1, ""},
        {Qt::Key_Up, "ZZ9000", 0, "0"},
        {Qt::Key_Down, "ABX", 0, ""},
    };
    // Traced: Enter on NOSUCH gives the message but keeps AB2001's balance 12. Down on NOSUCH
    // first empties the boxes, so the balance is blank. Up on ZZ9000 shows its 0. Down on ABX,
    // only three characters, clears without looking up.
    for (const auto& k : keys) {
        dialogs.clear();
        w->Combo1->setEditText(QString::fromUtf8(k.typed));
        w->Combo1_KeyUp(k.key, 0);
        EXPECT_EQ(dialogs.messages.size(), k.messages) << k.typed;
        // A failed lookup shows exactly this one text: the part number does not exist.
        if (k.messages) {
            EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("物品编码不存在！"));
        }
        EXPECT_EQ(w->txtBalance->text(), QString::fromUtf8(k.balance)) << k.typed;
    }

    // Leaving the box: a short number found shows its data, an unknown one empties silently.
    dialogs.clear();
    w->Combo1->setEditText(QStringLiteral("ABX"));
    w->Combo1_LostFocus();
    // ABX is short but matches a part exactly, so leaving the box shows its data.
    EXPECT_EQ(w->txtPartName->text(), QStringLiteral("名称ABX"));
    EXPECT_EQ(w->txtBalance->text(), QStringLiteral("0"));
    w->Combo1->setEditText(QStringLiteral("AB1"));
    w->Combo1_LostFocus();
    EXPECT_TRUE(w->txtPartName->text().isEmpty() && w->txtBalance->text().isEmpty());
    // Three hundred apostrophes leaving the box must bring up no message at all, neither a
    // database error nor the unknown-number text.
    w->Combo1->setEditText(QString(300, QLatin1Char('\'')));
    w->Combo1_LostFocus();
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(LookupTest, SearchButtonAsksTheCatalogueAndTakesThePickBack) {
    auto* w = open<ledger::FrmPtIN>();
    // Finds the open catalogue among the work windows. The fallback text makes a missing catalogue
    // fail the comparison readably.
    const auto pickCaller = [] {
        auto* catalogue = qobject_cast<queries::FrmSchInfoINa*>(
            ui::findWorkWindow(QStringLiteral("FrmSchInfoINa")));
        return catalogue ? catalogue->pickCaller() : QStringLiteral("no catalogue");
    };
    w->cmdSch_Click();
    EXPECT_EQ(pickCaller(), QStringLiteral("FrmPtIN"));
    auto* out = open<ledger::FrmPtOUT>();
    // A second search from another window replaces the recorded caller, so the catalogue answers
    // the latest window that asked.
    out->cmdSch_Click();
    EXPECT_EQ(pickCaller(), QStringLiteral("FrmPtOUT"));

    // The pick is delivered through the PartPickTarget interface, the way the catalogue reaches
    // its caller. It must fill the number and look the part up, as the balance 12 shows.
    ui::PartPickTarget* target = out;
    target->ReceivePickedPart(QStringLiteral("AB2001"));
    EXPECT_EQ(out->Combo1->currentText(), QStringLiteral("AB2001"));
    EXPECT_EQ(out->txtBalance->text(), QStringLiteral("12"));
}

// ---------------------------------------------------------------- registration

class RegistrationTest : public LedgerWindowTest {};

TEST_F(RegistrationTest, ChecksCleansAndStoresTheTypedTexts) {
    auto* w = open<ledger::FrmPtNewIN>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("新物品资料录入"));
    // Each case spoils one box and expects its own text, always with the exclamation icon and
    // exactly one message.
    const struct {
        const char* partNo;
        const char* name;
        const char* location;
        const char* message;
    } refusals[] = {
        {"  ", "x", "A", "请填写物品编码！"},
        {" AB ", "x", "A", "请填写正确的物品编码！"},
        {"ABC", " ", "A", "请填写物品名称！"},
        {"ABC", "x", "  ", "请填写存放位置！"},
    };
    for (const auto& r : refusals) {
        w->txtPartNo->setText(QString::fromUtf8(r.partNo));
        w->txtPartName->setText(QString::fromUtf8(r.name));
        w->txtLocation->setText(QString::fromUtf8(r.location));
        dialogs.clear();
        w->cmdSave_Click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(r.message));
        EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Exclamation);
    }

    // A valid save whose texts hold quotes, commas, %, a backslash and an underscore. The
    // description is 132 characters.
    w->txtPartNo->setText(QStringLiteral("ABC"));
    w->txtPartName->setText(QStringLiteral("O'Ring, large"));
    w->txtPartDesc->setPlainText(QStringLiteral("第一行\n100% \\ _") +
                                 QString(120, QLatin1Char('d')));
    w->txtMchMod->setText(QStringLiteral("M'1"));
    w->txtMkName->setText(QStringLiteral("厂,商"));
    w->txtSfStore->setText(QStringLiteral("2.5"));
    w->txtLocation->setText(QStringLiteral("B-02"));
    dialogs.clear();
    w->cmdSave_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("新物品资料录入成功！"));
    // Traced from the stored row: the apostrophes and comma come back as ’ and ，. The description
    // is 100 characters long, safety 2.5 is stored as 2, status is Y and the filler is the
    // signed-in admin.
    EXPECT_EQ(
        testsupport::adminSql(QStringLiteral(
            "select "
            "part_no,part_name,char_length(part_desc),goods_model,mk_name,safety_num,location,"
            "status,indate,filler from tb_part")),
        QStringLiteral("ABC\tO’Ring， large\t100\tM’1\t厂，商\t2\tB-02\tY\t%1\tadmin")
            .arg(stamp()));
    // A successful save empties the boxes for the next part.
    EXPECT_TRUE(w->txtPartNo->text().isEmpty() && w->txtPartName->text().isEmpty() &&
                w->txtPartDesc->toPlainText().isEmpty());

    // A number that exists: 476 on leaving the box, and on save when the check was dismissed.
    w->txtPartNo->setText(QStringLiteral("abc"));
    dialogs.clear();
    w->txtPartNo_LostFocus();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("该物品编码已存在！"));
    w->txtPartName->setText(QStringLiteral("另一个"));
    w->txtLocation->setText(QStringLiteral("C"));
    dialogs.clear();
    // Dismissing the message on leaving the box does not let the save through. Save checks again,
    // and the table still holds one part.
    w->cmdSave_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("该物品编码已存在！"));
    EXPECT_EQ(testsupport::adminSql(QStringLiteral("select count(*) from tb_part")),
              QStringLiteral("1"));
}

TEST_F(RegistrationTest, StoresTheTrimmedNumberAndRefusesASafetyStockTheKeysWouldNot) {
    auto* w = open<ledger::FrmPtNewIN>();
    // Fills the required boxes with valid texts so only the number and safety stock vary. It
    // clears the dialog record before each save.
    const auto fill = [this, w](const QString& partNo, const QString& safety) {
        w->txtPartNo->setText(partNo);
        w->txtPartName->setText(QStringLiteral("零件"));
        w->txtLocation->setText(QStringLiteral("A"));
        w->txtSfStore->setText(safety);
        dialogs.clear();
        w->cmdSave_Click();
    };
    // A negative value, a word and a number with two points each get message 295, and nothing is
    // stored.
    for (const char* safety : {"-5", "abc", "1.2.3"}) {
        fill(QStringLiteral("UX-001"), QString::fromLatin1(safety));
        ASSERT_EQ(dialogs.messages.size(), 1) << safety;
        EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 295)) << safety;
    }
    EXPECT_EQ(testsupport::adminSql(QStringLiteral("select count(*) from tb_part")),
              QStringLiteral("0"));

    // An emptied box stores 0; the number is stored without its surrounding blanks and is
    // found again by typing it.
    fill(QStringLiteral(" ux-002 "), QString());
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("新物品资料录入成功！"));
    // The brackets show that no blank was kept around the number.
    EXPECT_EQ(testsupport::adminSql(
                  QStringLiteral("select concat('[',part_no,']'),safety_num from tb_part")),
              QStringLiteral("[ux-002]\t0"));
    // findPart finds the part by the trimmed number exactly as stored.
    EXPECT_TRUE(ledger::findPart(session.db(), QStringLiteral("ux-002")).has_value());
}

TEST_F(RegistrationTest, BoxesCountCharactersAsTheColumnsDoAndNeverCutOneInTwo) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two units
    auto* w = open<ledger::FrmPtNewIN>();
    // A paste at the limit keeps what fits, whole characters only; typing at the limit stops.
    w->txtPartName->setText(QString(98, QLatin1Char('a')));
    // Traced: 98 letters leave room for two characters, so of three emoji two go in whole. The
    // third is dropped rather than split into half a surrogate pair.
    w->txtPartName->end(false);
    w->txtPartName->insert(emoji + emoji + emoji);
    EXPECT_EQ(w->txtPartName->text(), QString(98, QLatin1Char('a')) + emoji + emoji);
    // The box is full at 100 characters, so a c typed at the start is refused and the text is
    // unchanged.
    w->txtPartName->home(false);
    w->txtPartName->insert(QStringLiteral("c"));
    EXPECT_EQ(w->txtPartName->text(), QString(98, QLatin1Char('a')) + emoji + emoji);
    // The column holds 100 characters, not 100 UTF-16 units.
    w->txtPartName->clear();
    w->txtPartName->insert(emoji.repeated(101));
    EXPECT_EQ(w->txtPartName->text(), emoji.repeated(100));
    // Text set wholesale is held to the same limit: 99 d plus one emoji, 100 characters.
    w->txtPartDesc->setPlainText(QString(99, QLatin1Char('d')) + emoji + emoji);
    EXPECT_EQ(w->txtPartDesc->toPlainText(), QString(99, QLatin1Char('d')) + emoji);

    w->txtPartNo->setText(QStringLiteral("EMO-1"));
    w->txtLocation->setText(QStringLiteral("A"));
    dialogs.clear();
    w->cmdSave_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // Name and description are stored 100 characters long with no ?, so no character turned into a
    // question mark on its way to the server.
    EXPECT_EQ(testsupport::adminSql(QStringLiteral(
                  "select char_length(part_name),instr(part_name,'?'),char_length(part_desc),"
                  "instr(part_desc,'?') from tb_part")),
              QStringLiteral("100\t0\t100\t0"));

    // The adjustment reason is cut to 100 characters on save: the box takes no more.
    auto* a = open<ledger::FrmPtAdjust>();
    // 99 r plus two emoji: the reason box keeps one emoji and stops at 100 characters.
    a->txtReason->insert(QString(99, QLatin1Char('r')) + emoji + emoji);
    EXPECT_EQ(a->txtReason->text(), QString(99, QLatin1Char('r')) + emoji);
}

TEST_F(RegistrationTest, SafetyStockBoxProposesOneAndTakesOnlyNumbers) {
    auto* w = open<ledger::FrmPtNewIN>();
    // Entering the empty box proposes 1.
    w->txtSfStore_GotFocus();
    EXPECT_EQ(w->txtSfStore->text(), QStringLiteral("1"));
    w->txtSfStore->clear();
    dialogs.clear();
    // Typing 1x5 drops the letter silently, leaving 15.
    QTest::keyClicks(w->txtSfStore, QStringLiteral("1x5"));
    EXPECT_EQ(w->txtSfStore->text(), QStringLiteral("15"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "no message per key";
}

TEST_F(RegistrationTest, WindowsOpenByNameWithTheirCaptions) {
    const struct {
        const char* name;
        const char* caption;
    } windows[] = {
        {"FrmPtNewIN", "新物品资料录入"}, {"FrmPtIN", "入库单"},         {"FrmPtOUT", "出库单"},
        {"FrmPtBACK", "退库单"},          {"FrmPtAdjust", "调整库存量"},
    };
    for (const auto& w : windows) {
        // Each created window is owned here and deleted at the end of its round. Its object name
        // must match the name it was asked for.
        std::unique_ptr<QWidget> window(
            ledger::createWindow(ui::WindowRequest(QString::fromUtf8(w.name)), session));
        ASSERT_TRUE(window) << w.name;
        EXPECT_EQ(window->objectName(), QString::fromUtf8(w.name));
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(w.caption));
    }
    // FrmSettingRate is not a ledger window, so this module's factory gives null for it.
    EXPECT_EQ(ledger::createWindow(ui::WindowRequest(QStringLiteral("FrmSettingRate")), session),
              nullptr);
}

TEST_F(RegistrationTest, OneWindowPerKindInTheMainWindowAndCancelClosesItsFrame) {
    QWidget* first = ui::openWorkWindow(QStringLiteral("FrmPtOUT"));
    ASSERT_TRUE(first);
    // A second request for the same kind returns the window already open instead of a new one.
    EXPECT_EQ(ui::openWorkWindow(QStringLiteral("FrmPtOUT")), first);
    // QPointer turns null once the frame is deleted, which is what the check after cancel relies
    // on.
    QPointer<QWidget> frame = first->parentWidget();
    ASSERT_TRUE(frame);
    static_cast<ledger::FrmPtOUT*>(first)->cmdCancel_Click();
    // The frame's deletion is deferred. Running the posted deferred deletes makes it happen before
    // the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frame);
    EXPECT_EQ(ui::findWorkWindow(QStringLiteral("FrmPtOUT")), nullptr);
}

TEST_F(RegistrationTest, AWindowWhoseListCannotBeReadStaysClosedAndTheGuardSaysWhy) {
    // Without tb_exchg the stock-in window cannot fill its currency list.
    testsupport::adminSql(QStringLiteral("drop table tb_exchg"));
    // Opened from the event loop, as a menu command opens it.
    bool ran = false;
    // singleShot(0) runs the opening from the event loop. qWaitFor spins the loop until it has
    // run.
    QTimer::singleShot(0, [&] {
        ran = true;
        ui::openWorkWindow(QStringLiteral("FrmPtIN"));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }));
    // Exactly one critical message under the client's title names the missing table, and no
    // FrmPtIN is left registered as a work window.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("KorvaneV5.0 Client"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("tb_exchg")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(ui::findWorkWindow(QStringLiteral("FrmPtIN")), nullptr);
}
