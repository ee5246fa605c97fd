/*
 * Stock-out window built on the shared posting window, with a reference-number box. Save runs
 * CheckInput and then fillPosting, which adds only the reference to the posting that savePosting
 * records.
 */
#include "ledger/FrmPtOUT.h"

#include "base/Numbers.h"
#include "ui/Texts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ledger {

FrmPtOUT::FrmPtOUT(core::Session& session, QWidget* parent)
    : PostingWindow(session, Action::StockOut, QStringLiteral("FrmPtOUT"), QStringLiteral("出库单"),
                    true, parent) {
    makeRefNo(QStringLiteral("出库单号"), lblRefNo, txtRefNo);
    QGridLayout* grid = postingGrid();
    grid->addWidget(lblRefNo, 3, 0);
    grid->addWidget(txtRefNo, 3, 1);
    layOut(grid, {txtRefNo});
    connect(cmdSave, &QPushButton::clicked, this, &FrmPtOUT::cmdSave_Click);
}

void FrmPtOUT::Form_Load() {
    loadPosting();
}

bool FrmPtOUT::CheckInput() {
    if (!checkPartQuantityAndRefNo(txtRefNo, QStringLiteral("请填写出库数量！"),
                                   QStringLiteral("请填写出库单编码！")))
        return false;
    // A proxy account must pick the user it posts for (message 482).
    if (isProxy() && Combo2->currentText().isEmpty()) {
        ui::ShowMsgById(m_session, this, 482, ui::MsgIcon::Exclamation);
        return false;
    }
    // Both texts are compared as numbers: with a balance of 5, a quantity of 5 passes and 6 is
    // refused.
    if (core::leadingNumber(txtBalance->text()) < core::leadingNumber(txtQty->text())) {
        ui::msgBox(this, QStringLiteral("出库数量比库存量大！"), QStringLiteral("数量填写错误！"),
                   ui::MsgIcon::Exclamation);
        selectAllLater(txtQty);
        return false;
    }
    return true;
}

void FrmPtOUT::fillPosting(Posting& posting) const {
    posting.reference = txtRefNo->text();
}

void FrmPtOUT::cmdSave_Click() {
    savePosting(QStringLiteral("出库单填写成功！"), {txtRefNo, txtQty});
}

} // namespace ledger
