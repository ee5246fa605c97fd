/*
 * Posts a stock adjustment for one part: the user picks the part, types a non-zero quantity and a
 * reason, and saving checks the input and then posts an Adjust movement. The constructor adds the
 * reason row under the lookup group it inherits and sets the tab order. CheckInput runs before
 * PostMovement, and a check failure, refusal or database error returns before finishSave clears
 * the quantity and reason boxes.
 */
#include "ledger/FrmPtAdjust.h"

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

namespace {
const QString kTitle = QStringLiteral("调整库存量");
}

FrmPtAdjust::FrmPtAdjust(QWidget* parent)
    : PostingWindow(Action::Adjust, QStringLiteral("FrmPtAdjust"), kTitle, false, parent) {
    setFillsUserForProxy(true);
    lblReason = new QLabel(QStringLiteral("调整原因"), this);
    lblReason->setObjectName(QStringLiteral("lblReason"));
    txtReason = new QLineEdit(this);
    txtReason->setObjectName(QStringLiteral("txtReason"));
    txtQty->setAlignment(Qt::AlignRight);

    auto* grid = new QGridLayout;
    addLookupGroup(grid);
    grid->addWidget(lblQty, 2, 2);
    grid->addWidget(txtQty, 2, 3);
    grid->addWidget(lblReason, 3, 0);
    grid->addWidget(txtReason, 3, 1, 1, 3);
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
    setTabOrder(txtQty, txtReason);
    setTabOrder(txtReason, cmdSave);
    setTabOrder(cmdSave, cmdCancel);
    setTabOrder(cmdCancel, cmdSch);

    enterMovesOn(txtReason);
    connect(cmdSave, &QPushButton::clicked, this, &FrmPtAdjust::cmdSave_Click);
}

void FrmPtAdjust::Form_Load() {
    app::LoadCaptions(this);
    app::PlaceChild(this, 1000, 600);
}

bool FrmPtAdjust::CheckInput() {
    if (!PartExists(app::db(), Combo1->currentText())) {
        app::ShowMsgById(this, 296, app::MsgIcon::Critical);
        return false;
    }
    // The reason is cleaned before the emptiness test and before the save, so both see the same
    // text that gets posted.
    txtReason->setText(app::CleanSqlText(txtReason->text()));
    // Only zero is refused here, unlike stock-out and return. For example "-5" passes on to
    // checkQuantityText, while "0" or an empty box stops with a prompt.
    if (Val(txtQty->text()) == 0) {
        app::MsgBox(this, QStringLiteral("请填写调整数量！"), kTitle, app::MsgIcon::Exclamation);
        txtQty->setFocus();
        return false;
    }
    if (!checkQuantityText(txtQty))
        return false;
    if (txtReason->text().trimmed().isEmpty()) {
        app::MsgBox(this, QStringLiteral("必须写明调整原因！"), kTitle, app::MsgIcon::Exclamation);
        return false;
    }
    return true;
}

void FrmPtAdjust::cmdSave_Click() {
    try {
        if (!CheckInput())
            return;
        Posting posting;
        posting.action = Action::Adjust;
        posting.partNo = Combo1->currentText();
        // value_or(0) posts 0 if WholeNumber yields no value for the text.
        posting.quantity = WholeNumber(txtQty->text()).value_or(0);
        posting.userId = app::state().curUserId;
        posting.reason = txtReason->text();
        // When handleRefusal returns false, the method returns before finishSave, so the entered
        // values stay on screen.
        if (!handleRefusal(PostMovement(app::db(), posting), txtQty))
            return;
    } catch (const data::DbError& error) {
        showSaveError(error.description());
        return;
    }
    // This is reached only after an accepted post. The window title is passed where the other
    // posting windows pass a success text.
    finishSave(kTitle, {txtQty, txtReason});
}

} // namespace ledger
