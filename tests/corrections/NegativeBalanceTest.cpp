// A save that leaves a balance of the part below zero: the question, who may answer it, and what
// the ledger holds after each answer, for a posting and for the corrections that lower balances.
#include "CorrectionsWindowFixture.h"

#include "corrections/FrmPtBackEditDel.h"
#include "corrections/FrmPtINEditDel.h"
#include "corrections/FrmPtOutEditDel.h"
#include "data/Connection.h"
#include "ledger/FrmPtAdjust.h"
#include "ui/QuantityBox.h"
#include "ui/Texts.h"

#include <QComboBox>
#include <QLineEdit>

namespace correctiontest {
namespace {

using corrections::CorrectionWindow;

// The three saves the table test runs, each lowering the balances of N-1: a new adjustment, a
// stock-out corrected upward, and the deletion of the stock-in.
enum class Kind { Adjustment, StockOutEdit, StockInDelete };

class NegativeBalanceTest : public CorrectionsWindowTest {
protected:
    void SetUp() override {
        CorrectionsWindowTest::SetUp();
        addPart(QStringLiteral("N-1"));
        postTheLedger();
    }

    // 8 in, 4 out, then an adjustment that took the books to -12 (an administrator's).
    void postTheLedger() {
        // The part's rows are wiped first, so each case of the table test starts from the chain 8,
        // 4, -12, whatever the case before it wrote.
        testsupport::adminSql(QStringLiteral("delete from tb_store where part_no='N-1'"));
        m_in = post(Action::StockIn, QStringLiteral("N-1"), 8, QStringLiteral("IN-1"));
        m_out = post(Action::StockOut, QStringLiteral("N-1"), 4, QStringLiteral("OUT-1"));
        // Taking 16 from a balance of 4 leaves -12, so the books are already below zero before any
        // case runs.
        post(Action::Adjust, QStringLiteral("N-1"), -16, QStringLiteral("盘亏"));
    }

    // A correction window as the movement list hands a row over.
    template <typename Window> Window* correct(int id) {
        // Deleted with the other windows after the test.
        auto* window = new Window(session);
        window->Form_Load();
        const corrections::HeldPosting h = held(id);
        corrections::ListedRow row;
        row.partNo = h.partNo;
        row.quantity = h.oldQty;
        row.refNo = h.oldRefNo;
        window->fillFromList(QString::number(id), row, QString());
        window->show();
        // The window starts from the quantity and reference as they were listed, as it would when
        // opened from the movement list.
        window->takeListedState(false, h.oldQty, h.oldRefNo);
        return window;
    }

    // Runs the save (or delete) of one kind; the window's caption.
    QString save(Kind kind) {
        switch (kind) {
        // -20 on top of the last balance of -12 gives a lowest balance of -32.
        case Kind::Adjustment: {
            auto* w = new ledger::FrmPtAdjust(session);
            w->Form_Load();
            w->Combo1->setEditText(QStringLiteral("N-1"));
            w->txtQty->setText(QStringLiteral("-20"));
            w->txtReason->setText(QStringLiteral("盘亏"));
            w->cmdSave_Click();
            // The caption is returned so the test can check that the question is titled with the
            // window that asked it.
            return w->windowTitle();
        }
        // Raising the stock-out from 4 to 7 turns 8, 4, -12 into 8, 1, -15, so the lowest balance
        // is -15.
        case Kind::StockOutEdit: {
            auto* w = correct<corrections::FrmPtOutEditDel>(m_out);
            w->cmdEdit_Click();
            w->txtQty->setText(QStringLiteral("7"));
            w->cmdSave_Click();
            return w->windowTitle();
        }
        // Dropping the 8 in turns 4 and -12 into -4 and -20, so the lowest balance is -20.
        case Kind::StockInDelete: {
            auto* w = correct<corrections::FrmPtINEditDel>(m_in);
            w->cmdDel_Click();
            return w->windowTitle();
        }
        }
        return QString();
    }

    int m_in = 0, m_out = 0;
};

TEST_F(NegativeBalanceTest, OnlyAnAdministratorOrManagersYesTakesTheBooksBelowZero) {
    using ui::MsgResult;
    const struct {
        const char* name;
        Kind kind;
        // The role number the user acts with; the case names pair 1 with the administrator, 2 with
        // a manager and 3 with a normal user.
        short role;
        std::optional<MsgResult> answer; // to the question; nothing: no question is asked
        int lowest;
        QStringList after; // the part's balances after the save
    } cases[] = {
        {"adjust -20, admin says yes", Kind::Adjustment, 1, MsgResult::Yes, -32,
         chain({"8 N", "4 N", "-12 N", "-32 Y"})},
        {"adjust -20, manager says no", Kind::Adjustment, 2, MsgResult::No, -32,
         chain({"8 N", "4 N", "-12 Y"})},
        {"adjust -20, normal user", Kind::Adjustment, 3, std::nullopt, -32,
         chain({"8 N", "4 N", "-12 Y"})},
        {"stock-out 4 to 7, manager says yes", Kind::StockOutEdit, 2, MsgResult::Yes, -15,
         chain({"8 N", "1 N", "-15 Y"})},
        {"stock-out 4 to 7, admin says no", Kind::StockOutEdit, 1, MsgResult::No, -15,
         chain({"8 N", "4 N", "-12 Y"})},
        {"stock-out 4 to 7, normal user", Kind::StockOutEdit, 3, std::nullopt, -15,
         chain({"8 N", "4 N", "-12 Y"})},
        {"delete the stock-in, admin says yes", Kind::StockInDelete, 1, MsgResult::Yes, -20,
         chain({"-4 N", "-20 Y"})},
        {"delete the stock-in, normal user", Kind::StockInDelete, 3, std::nullopt, -20,
         chain({"8 N", "4 N", "-12 Y"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        actAs(QStringLiteral("boss"), c.role);
        // Cleared so that the messages and queued answers of one case never reach the next;
        // answers are queued in the order the questions come.
        dialogs.clear();
        // The delete asks its own question first.
        if (c.kind == Kind::StockInDelete)
            dialogs.answer(MsgResult::Yes);
        if (c.answer)
            dialogs.answer(*c.answer);
        const QString caption = save(c.kind);
        EXPECT_EQ(balances(QStringLiteral("N-1")), c.after);

        QList<ui::MessageRequest> shown = dialogs.messages;
        // Drops the delete's own confirmation, so in every case the first message left is the one
        // about the balance below zero.
        if (c.kind == Kind::StockInDelete && !shown.isEmpty())
            shown.removeFirst();
        ASSERT_FALSE(shown.isEmpty());
        const ui::MessageRequest& first = shown.first();
        EXPECT_EQ(first.title, caption);
        if (c.answer) {
            // Asked: the text is message 9130 filled with the lowest balance the save would leave,
            // and No is the default button.
            EXPECT_EQ(first.text, ui::msgText(session, 9130).arg(c.lowest));
            EXPECT_EQ(first.buttons, ui::MsgButtons::YesNo);
            EXPECT_EQ(first.defaultButton, MsgResult::No);
            // Yes: saved and told so; No: nothing more.
            EXPECT_EQ(shown.size(), *c.answer == MsgResult::Yes ? 2 : 1);
        } else {
            // Not allowed to answer: the user only sees message 9131 with the lowest balance, and
            // the chain stays 8, 4, -12.
            EXPECT_EQ(first.text, ui::msgText(session, 9131).arg(c.lowest));
            EXPECT_EQ(shown.size(), 1);
        }
        // Open windows are closed and the ledger is rebuilt, so the next case gets a fresh window
        // and the original chain.
        testsupport::closeAllWindows();
        postTheLedger();
    }
}

TEST_F(NegativeBalanceTest, RaisingABalanceThatIsBelowZeroAsksNothing) {
    // A normal user lowers the stock-out from 4 to 2. Balances rise to 8, 6, -10, still below zero
    // but higher than before, so no question is asked and only the success message appears.
    actAs(QStringLiteral("clerk"), 3);
    auto* w = correct<corrections::FrmPtOutEditDel>(m_out);
    w->cmdEdit_Click();
    w->txtQty->setText(QStringLiteral("2"));
    dialogs.clear();
    w->cmdSave_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("出库修改与删除成功！"));
    EXPECT_EQ(balances(QStringLiteral("N-1")), chain({"8 N", "6 N", "-10 Y"}));
}

TEST_F(NegativeBalanceTest, TheReturnCorrectionsRefusalStatesTheMostThatMayBeReturned) {
    // The clerk's latest stock-out of N-2 is 5. A return corrected to 6 is refused with message
    // 483 followed by message 9133 stating 5, the most that may be returned. The quantity box
    // keeps the 6 that was entered.
    addPart(QStringLiteral("N-2"));
    post(Action::StockIn, QStringLiteral("N-2"), 20, QStringLiteral("IN-2"));
    post(Action::StockOut, QStringLiteral("N-2"), 5, QStringLiteral("OUT-2"),
         QStringLiteral("clerk"));
    const int back = post(Action::Return, QStringLiteral("N-2"), 2, QStringLiteral("BACK-2"),
                          QStringLiteral("clerk"));
    auto* w = correct<corrections::FrmPtBackEditDel>(back);
    w->cmdEdit_Click();
    w->txtQty->setText(QStringLiteral("6"));
    dialogs.clear();
    w->cmdSave_Click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text,
              ui::msgText(session, 483) + QStringLiteral("\n") + ui::msgText(session, 9133).arg(5));
    EXPECT_EQ(w->txtQty->text(), QStringLiteral("6"));
}

} // namespace
} // namespace correctiontest
