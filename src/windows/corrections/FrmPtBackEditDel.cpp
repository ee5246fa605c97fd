#include "corrections/FrmPtBackEditDel.h"
#include "base/Numbers.h"

#include "session/Session.h"
#include "session/SharedRoutines.h"
#include "ui/Texts.h"

#include <QComboBox>
#include <QLineEdit>

namespace corrections {

namespace {
const QString kCaption = QStringLiteral("退库单修改与删除");
}

FrmPtBackEditDel::FrmPtBackEditDel(core::Session& session, QWidget* parent)
    : CorrectionWindow(session, Action::Return, QStringLiteral("FrmPtBackEditDel"), kCaption,
                       QStringLiteral("退库日期"), QStringLiteral("退库单编码"), parent) {}

bool FrmPtBackEditDel::ValidateCorrection() {
    if (!checkPartExists())
        return false;
    txtRefNo->setText(core::CleanSqlText(txtRefNo->text()));
    const double quantity = core::Val(txtQty->text());
    if (quantity == 0) {
        ui::ShowMsgById(m_session, this, 295, ui::MsgIcon::Exclamation);
        return false;
    }
    // Measured against the last stock-out of the staff who posted the return, not the user's.
    const std::optional<int> lastOut =
        ledger::LatestStockOutQty(m_session.db(), Combo1->currentText(), txtUser->text());
    if (!lastOut) {
        ui::ShowMsgById(m_session, this, 481, ui::MsgIcon::Critical);
        return false;
    }
    if (quantity <= *lastOut)
        return true;
    ui::ShowMsgById(m_session, this, 483, ui::MsgIcon::Critical);
    selectQuantity();
    return false;
}

QString FrmPtBackEditDel::successTitle(bool deleted) const {
    return deleted ? QStringLiteral("退库单修改与删除成功！")
                   : QStringLiteral("退库修改与删除成功！");
}

QString FrmPtBackEditDel::unchangedTitle() const {
    return kCaption;
}

} // namespace corrections
