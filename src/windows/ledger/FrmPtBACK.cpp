#include "ledger/FrmPtBACK.h"
#include "base/Numbers.h"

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
    core::Session& s = m_session;
    const QString partNo = partNoTyped();
    if (!checkPartQuantityAndRefNo(txtRefNo, QStringLiteral("请填写退库数量！"),
                                   QStringLiteral("请填写退库单编码！")))
        return false;
    // The proxy account returns for the user it chose; everybody else for themselves.
    const QString staff = isProxy() ? Combo2->currentText() : s.userId();
    const std::optional<int> lastOut = LatestStockOutQty(m_session.db(), partNo, staff);
    if (!lastOut) {
        ui::ShowMsgById(m_session, this, 481, ui::MsgIcon::Critical);
        return false;
    }
    if (core::Val(txtQty->text()) > *lastOut) {
        ui::MsgBox(this, QStringLiteral("退库数量多于最后一次出库！"),
                   QStringLiteral("退库单数量有误！"), ui::MsgIcon::Critical);
        selectAllLater(txtQty);
        return false;
    }
    return true;
}

void FrmPtBACK::fillPosting(Posting& posting) const {
    posting.reference = txtRefNo->text();
}

void FrmPtBACK::cmdSave_Click() {
    savePosting(QStringLiteral("退库单录入成功！"), {txtRefNo, txtQty});
}

} // namespace ledger
