#include "ledger/FrmPtBACK.h"

#include "session/Session.h"
#include "ui/Texts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ledger {

FrmPtBACK::FrmPtBACK(core::Session& session, QWidget* parent)
    : PostingWindow(session, Action::Return, QStringLiteral("FrmPtBACK"), QStringLiteral("退库单"),
                    true, parent) {
    setFillsUserForProxy(true);
    makeRefNo(QStringLiteral("退库单号"), lblRefNo, txtRefNo);
    QGridLayout* grid = postingGrid();
    grid->addWidget(lblRefNo, 3, 0);
    grid->addWidget(txtRefNo, 3, 1);
    layOut(grid, {txtRefNo}); // txtRefNo_KeyPress
    connect(cmdSave, &QPushButton::clicked, this, &FrmPtBACK::cmdSave_Click);
}

void FrmPtBACK::Form_Load() {
    loadPosting();
}

bool FrmPtBACK::CheckInput() {
    // The staff's latest stock-out bounds the return: the posting rules check it under the part's
    // lock, so a stock-out posted or corrected meanwhile counts (messages 481 and the limit's).
    return checkPartQuantityAndRefNo(txtRefNo, QStringLiteral("请填写退库数量！"),
                                     QStringLiteral("请填写退库单编码！"));
}

void FrmPtBACK::fillPosting(Posting& posting) const {
    posting.reference = txtRefNo->text();
    // The proxy account returns for the user it chose; everybody else for themselves.
    posting.returnFor = isProxy() ? Combo2->currentText() : m_session.userId();
}

void FrmPtBACK::cmdSave_Click() {
    savePosting(QStringLiteral("退库单录入成功！"), {txtRefNo, txtQty});
}

} // namespace ledger
