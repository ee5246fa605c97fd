/*
 * Return-to-stock window: the user picks a part, a quantity and a return slip number, and saving
 * posts a Return movement. Form_Load loads the proxy user list used by the staff combo. CheckInput
 * limits the quantity to the latest stock-out recorded for the staff member, who is the signed-in
 * user or, for the proxy account, the user chosen in Combo2. PostMovement runs only after
 * CheckInput passes, and finishSave clears the slip number and quantity after an accepted post.
 */
#include "ledger/FrmPtBACK.h"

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

FrmPtBACK::FrmPtBACK(QWidget* parent)
    : PostingWindow(Action::Return, QStringLiteral("FrmPtBACK"), QStringLiteral("退库单"), true,
                    parent) {
    setFillsUserForProxy(true);
    lblRefNo = new QLabel(QStringLiteral("退库单号"), this);
    lblRefNo->setObjectName(QStringLiteral("lblRefNo"));
    txtRefNo = new QLineEdit(this);
    txtRefNo->setObjectName(QStringLiteral("txtRefNo"));
    txtRefNo->setMaxLength(100);
    txtQty->setAlignment(Qt::AlignRight);

    auto* grid = new QGridLayout;
    addLookupGroup(grid);
    grid->addWidget(lblQty, 2, 2);
    grid->addWidget(txtQty, 2, 3);
    grid->addWidget(lblRefNo, 3, 0);
    grid->addWidget(txtRefNo, 3, 1);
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
    setTabOrder(txtQty, txtRefNo);
    setTabOrder(txtRefNo, Combo2);
    setTabOrder(Combo2, cmdSave);
    setTabOrder(cmdSave, cmdCancel);
    setTabOrder(cmdCancel, cmdSch);

    enterMovesOn(txtRefNo); // txtRefNo_KeyPress
    connect(cmdSave, &QPushButton::clicked, this, &FrmPtBACK::cmdSave_Click);
}

void FrmPtBACK::Form_Load() {
    app::LoadCaptions(this);
    // A failure to load proxy users is shown, but the window is still placed.
    try {
        LoadProxyUsers();
    } catch (const data::DbError& error) {
        showSaveError(error.description());
    }
    app::PlaceChild(this, 1000, 600);
}

bool FrmPtBACK::CheckInput() {
    app::AppState& s = app::state();
    const QString partNo = Combo1->currentText();
    if (!PartExists(app::db(), partNo)) {
        app::ShowMsgById(this, 296, app::MsgIcon::Critical);
        return false;
    }
    txtRefNo->setText(app::CleanSqlText(txtRefNo->text()));
    // Zero and negative quantities are both refused, e.g. "0" or "-3".
    if (Val(txtQty->text()) <= 0) {
        warn(QStringLiteral("请填写退库数量！"));
        txtQty->setFocus();
        return false;
    }
    if (!checkQuantityText(txtQty))
        return false;
    if (txtRefNo->text().trimmed().isEmpty()) {
        warn(QStringLiteral("请填写退库单编码！"));
        txtRefNo->setFocus();
        return false;
    }
    // The proxy account returns for the user it chose; everybody else for themselves.
    const QString staff = isProxy() ? Combo2->currentText() : s.curUserId;
    // When the lookup yields no quantity, the return is refused with message 481 and nothing is
    // posted.
    const std::optional<int> lastOut = LatestStockOutQty(app::db(), partNo, staff);
    if (!lastOut) {
        app::ShowMsgById(this, 481, app::MsgIcon::Critical);
        return false;
    }
    // The limit is the latest single stock-out, not the total issued. With a last stock-out of 5,
    // a return of 5 passes and 6 is refused, and the quantity is selected for retyping.
    if (Val(txtQty->text()) > *lastOut) {
        app::MsgBox(this, QStringLiteral("退库数量多于最后一次出库！"),
                    QStringLiteral("退库单数量有误！"), app::MsgIcon::Critical);
        selectAllLater(txtQty);
        return false;
    }
    return true;
}

void FrmPtBACK::cmdSave_Click() {
    try {
        if (!CheckInput())
            return;
        // The posting is built only from boxes that CheckInput has just passed and cleaned.
        Posting posting;
        posting.action = Action::Return;
        posting.partNo = Combo1->currentText();
        posting.quantity = WholeNumber(txtQty->text()).value_or(0);
        posting.userId = app::state().curUserId;
        posting.reference = txtRefNo->text();
        // A false result from handleRefusal leaves the entered values for correction.
        if (!handleRefusal(PostMovement(app::db(), posting), txtQty))
            return;
    } catch (const data::DbError& error) {
        showSaveError(error.description());
        return;
    }
    // Reached only after an accepted post; the slip number and quantity boxes are listed for
    // finishSave.
    finishSave(QStringLiteral("退库单录入成功！"), {txtRefNo, txtQty});
}

} // namespace ledger
