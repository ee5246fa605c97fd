/*
 * Adds a mandatory reason box to the shared posting window and wires Save to it. Save runs
 * CheckInput, which checks the part, a nonzero quantity and a non-blank reason, then fillPosting,
 * which copies the reason into the posting that savePosting records.
 */
#include "ledger/FrmPtAdjust.h"

#include "base/Numbers.h"
#include "session/SharedRoutines.h"
#include "ui/Widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ledger {

namespace {
const QString kTitle = QStringLiteral("调整库存量");
}

FrmPtAdjust::FrmPtAdjust(core::Session& session, QWidget* parent)
    : PostingWindow(session, Action::Adjust, QStringLiteral("FrmPtAdjust"), kTitle, false, parent) {
    setFillsUserForProxy(true);
    lblReason = ui::newLabel(this, "lblReason", QStringLiteral("调整原因"));
    // A save keeps the first kReasonLength characters: the box takes no more.
    txtReason = ui::newBox(this, "txtReason", kReasonLength);

    QGridLayout* grid = postingGrid();
    grid->addWidget(lblReason, 3, 0);
    grid->addWidget(txtReason, 3, 1, 1, 3);
    layOut(grid, {txtReason});
    connect(cmdSave, &QPushButton::clicked, this, &FrmPtAdjust::cmdSave_Click);
}

void FrmPtAdjust::Form_Load() {
    loadPosting();
}

bool FrmPtAdjust::CheckInput() {
    if (!checkPartExists())
        return false;
    // The reason is cleaned before the blank test, so the test and the save both see the text as
    // it will be stored.
    txtReason->setText(core::CleanSqlText(txtReason->text()));
    // A quantity that reads as 0 is refused here, before checkedQuantity applies its own checks.
    if (core::leadingNumber(txtQty->text()) == 0) {
        ui::msgBox(this, QStringLiteral("请填写调整数量！"), kTitle, ui::MsgIcon::Exclamation);
        txtQty->setFocus();
        return false;
    }
    if (!txtQty->checkedQuantity())
        return false;
    if (txtReason->text().trimmed().isEmpty()) {
        ui::msgBox(this, QStringLiteral("必须写明调整原因！"), kTitle, ui::MsgIcon::Exclamation);
        return false;
    }
    return true;
}

void FrmPtAdjust::fillPosting(Posting& posting) const {
    posting.reason = txtReason->text();
}

void FrmPtAdjust::cmdSave_Click() {
    savePosting(kTitle, {txtQty, txtReason});
}

} // namespace ledger
