/*
 * Stock-in correction window: it gives the base window its captions, and refuses a save unless the
 * part exists and the new quantity is above zero.
 */
#include "corrections/FrmPtINEditDel.h"
#include "base/Numbers.h"

#include "session/Session.h"
#include "session/SharedRoutines.h"
#include "ui/Texts.h"

#include <QLineEdit>

namespace corrections {

FrmPtINEditDel::FrmPtINEditDel(core::Session& session, QWidget* parent)
    : CorrectionWindow(session, Action::StockIn, QStringLiteral("FrmPtINEditDel"),
                       QStringLiteral("入库修改与删除"), QStringLiteral("入库日期"),
                       QStringLiteral("入库单编码"), parent) {}

bool FrmPtINEditDel::ValidateCorrection() {
    if (!checkPartExists())
        return false;
    // The reference is cleaned before the quantity check, so the box shows the cleaned text even
    // when message 479 refuses.
    txtRefNo->setText(core::CleanSqlText(txtRefNo->text()));
    // Only a leading number above zero passes; zero or a negative quantity ends in message 479.
    if (core::leadingNumber(txtQty->text()) > 0)
        return true;
    ui::ShowMsgById(m_session, this, 479, ui::MsgIcon::Exclamation);
    return false;
}

QString FrmPtINEditDel::successTitle(bool deleted) const {
    Q_UNUSED(deleted)
    return QStringLiteral("入库修改与删除成功！");
}

} // namespace corrections
