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
    if (core::leadingNumber(txtQty->text()) == 0) {
        ui::ShowMsgById(m_session, this, 295, ui::MsgIcon::Exclamation);
        return false;
    }
    // The last stock-out of the staff who posted the return bounds the new quantity: the
    // correction rules check it under the part's lock (messages 481 and 483).
    return true;
}

QString FrmPtBackEditDel::successTitle(bool deleted) const {
    return deleted ? QStringLiteral("退库单修改与删除成功！")
                   : QStringLiteral("退库修改与删除成功！");
}

QString FrmPtBackEditDel::unchangedTitle() const {
    return kCaption;
}

} // namespace corrections
