/*
 * Stock-out window: the user picks a part, a quantity, an issue slip number and, for the proxy
 * account, a staff member, and saving posts a StockOut movement. Form_Load loads the proxy user
 * list. CheckInput rejects a quantity above the balance shown in txtBalance before PostMovement is
 * called. finishSave clears the slip and quantity after a post that handleRefusal accepts.
 */
#include "ledger/FrmPtOUT.h"

#include "app/AppState.h"
#include "app/ChildWindows.h"
#include "app/SharedRoutines.h"
#include "app/Texts.h"
#include "data/Connection.h"
#include "data/DbError.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledger {

FrmPtOUT::FrmPtOUT(QWidget* parent)
    : PostingWindow(Action::StockOut, QStringLiteral("FrmPtOUT"), QStringLiteral("出库单"), true,
                    parent) {
    lblRefNo = new QLabel(QStringLiteral("出库单号"), this);
    lblRefNo->setObjectName(QStringLiteral("lblRefNo"));
    txtRefNo = new QLineEdit(this);
    txtRefNo->setObjectName(QStringLiteral("txtRefNo"));
    txtRefNo->setMaxLength(100);
    txtQty->setAlignment(Qt::AlignRight);

    auto* grid = new QGridLayout;
    addLookupGroup(grid);
    grid->addWidget(lblQty, 2, 2);
    grid->addWidget(txtQty, 2, 3);
    grid->addWidget(lblRefNo, 3, 0);
    grid->addWidget(txtRefNo, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // After the part, the quantity: the search button comes last.
    setTabOrder(Combo1, txtQty);
    setTabOrder(txtQty, txtRefNo);
    setTabOrder(txtRefNo, Combo2);
    setTabOrder(Combo2, cmdSave);
    setTabOrder(cmdSave, cmdCancel);
    setTabOrder(cmdCancel, cmdSch);

    enterMovesOn(txtRefNo);
    connect(cmdSave, &QPushButton::clicked, this, &FrmPtOUT::cmdSave_Click);
}

void FrmPtOUT::Form_Load() {
    app::LoadCaptions(this);
    try {
        LoadProxyUsers();
    } catch (const data::DbError& error) {
        showSaveError(error.description());
    }
    app::PlaceChild(this, 1000, 600);
}

bool FrmPtOUT::CheckInput() {
    if (!PartExists(app::db(), Combo1->currentText())) {
        app::ShowMsgById(this, 296, app::MsgIcon::Critical);
        return false;
    }
    txtRefNo->setText(app::CleanSqlText(txtRefNo->text()));
    // Zero and negative quantities are both refused, e.g. "0" or "-2".
    if (Val(txtQty->text()) <= 0) {
        warn(QStringLiteral("请填写出库数量！"));
        txtQty->setFocus();
        return false;
    }
    if (!checkQuantityText(txtQty))
        return false;
    if (txtRefNo->text().trimmed().isEmpty()) {
        warn(QStringLiteral("请填写出库单编码！"));
        txtRefNo->setFocus();
        return false;
    }
    // Only the proxy account must pick a staff member; the posting itself carries curUserId.
    if (isProxy() && Combo2->currentText().isEmpty()) {
        app::ShowMsgById(this, 482, app::MsgIcon::Exclamation);
        return false;
    }
    // Compares against the balance text on screen, not a fresh read. With a balance of 10, 10
    // passes and 11 is refused, and the quantity is selected for retyping.
    if (Val(txtBalance->text()) < Val(txtQty->text())) {
        app::MsgBox(this, QStringLiteral("出库数量比库存量大！"), QStringLiteral("数量填写错误！"),
                    app::MsgIcon::Exclamation);
        selectAllLater(txtQty);
        return false;
    }
    return true;
}

void FrmPtOUT::cmdSave_Click() {
    try {
        if (!CheckInput())
            return;
        Posting posting;
        posting.action = Action::StockOut;
        posting.partNo = Combo1->currentText();
        posting.quantity = WholeNumber(txtQty->text()).value_or(0);
        posting.userId = app::state().curUserId;
        posting.reference = txtRefNo->text();
        // A false result from handleRefusal stops the save and leaves the entered values on
        // screen.
        if (!handleRefusal(PostMovement(app::db(), posting), txtQty))
            return;
    } catch (const data::DbError& error) {
        showSaveError(error.description());
        return;
    }
    // Reached only after an accepted post; the slip number and quantity boxes are listed for
    // finishSave.
    finishSave(QStringLiteral("出库单填写成功！"), {txtRefNo, txtQty});
}

} // namespace ledger
