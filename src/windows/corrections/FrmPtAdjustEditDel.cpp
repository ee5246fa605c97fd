/*
 * Adjustment correction window: it gives the base window its captions and a hint label, and adds
 * its own check and success title, while edit, save and delete stay in CorrectionWindow.
 */
#include "corrections/FrmPtAdjustEditDel.h"

#include "session/SharedRoutines.h"
#include "ui/Widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace corrections {

FrmPtAdjustEditDel::FrmPtAdjustEditDel(core::Session& session, QWidget* parent)
    : CorrectionWindow(session, Action::Adjust, QStringLiteral("FrmPtAdjustEditDel"),
                       QStringLiteral("调整修改与删除"), QStringLiteral("调整日期"),
                       QStringLiteral("调整原因"), parent) {
    lblHint =
        ui::newLabel(this, "lblHint", QStringLiteral("(1表示增加1个库存量,-1表示减少一个库存量)"));
    // The hint spans columns 2 and 3 of row 4 in the base window's grid.
    grid()->addWidget(lblHint, 4, 2, 1, 2);
}

bool FrmPtAdjustEditDel::ValidateCorrection() {
    if (!checkPartExists())
        return false;
    // Only the reason is cleaned, and the quantity is not checked, so zero and negative values
    // pass.
    txtRefNo->setText(core::CleanSqlText(txtRefNo->text()));
    return true;
}

QString FrmPtAdjustEditDel::successTitle(bool deleted) const {
    Q_UNUSED(deleted)
    return QStringLiteral("调整修改与删除成功！");
}

} // namespace corrections
