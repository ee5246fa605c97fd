#include "corrections/FrmPtOutEditDel.h"

#include "session/SharedRoutines.h"

#include <QEvent>
#include <QLineEdit>

namespace corrections {

FrmPtOutEditDel::FrmPtOutEditDel(core::Session& session, QWidget* parent)
    : CorrectionWindow(session, Action::StockOut, QStringLiteral("FrmPtOutEditDel"),
                       QStringLiteral("出库修改与删除"), QStringLiteral("出库日期"),
                       QStringLiteral("出库单编码"), parent) {}

void FrmPtOutEditDel::Form_Activate() {
    m_qtyTag = txtQty->text();
}

bool FrmPtOutEditDel::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return CorrectionWindow::event(event);
}

bool FrmPtOutEditDel::ValidateCorrection() {
    // Whether the issue may grow is decided under the part's lock, from the row's balance as it
    // stands then: the listed balance and the tag may both be out of date.
    txtRefNo->setText(core::CleanSqlText(txtRefNo->text()));
    return true;
}

QString FrmPtOutEditDel::successTitle(bool deleted) const {
    Q_UNUSED(deleted)
    return QStringLiteral("出库修改与删除成功！");
}

} // namespace corrections
