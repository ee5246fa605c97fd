#include "ledger/FrmPtNewIN.h"
#include "base/Numbers.h"

#include "data/DbError.h"
#include "ledger/PartMaintenance.h"
#include "ledger/Posting.h"
#include "ledger/PostingWindow.h"
#include "session/Session.h"
#include "session/SharedRoutines.h"
#include "ui/BusyWait.h"
#include "ui/Dialogs.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"
#include "ui/WorkWindows.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace ledger {

FrmPtNewIN::FrmPtNewIN(core::Session& session, QWidget* parent)
    : PartForm(session, QStringLiteral("FrmPtNewIN"), QStringLiteral("新物品资料录入"), parent) {
    layOut({cmdSave, cmdCancel});
    connect(cmdSave, &QPushButton::clicked, this, &FrmPtNewIN::cmdSave_Click);
}

void FrmPtNewIN::Form_Load() {
    ui::captionsFollowLanguage(m_session, this);
    ui::placeWorkWindow(this);
}

void FrmPtNewIN::txtPartNo_LostFocus() {
    // The number as it would be stored: trimmed, commas and apostrophes replaced.
    if (partExists(m_session.db(), core::registeredText(txtPartNo->text().trimmed()))) {
        ui::ShowMsgById(m_session, this, 476, ui::MsgIcon::Exclamation);
        txtPartNo->setFocus();
    }
}

bool FrmPtNewIN::CheckPartInput() {
    const auto refuse = [this](const QString& text, QWidget* focus) {
        ui::msgBox(this, text, windowTitle(), ui::MsgIcon::Exclamation);
        if (focus)
            focus->setFocus();
        return false;
    };
    const QString partNo = txtPartNo->text().trimmed();
    if (partNo.isEmpty())
        return refuse(QStringLiteral("请填写物品编码！"), txtPartNo);
    if (partNo.size() < 3)
        return refuse(QStringLiteral("请填写正确的物品编码！"), txtPartNo);
    if (txtPartName->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请填写物品名称！"), txtPartName);
    if (txtLocation->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请填写存放位置！"), txtLocation);
    // Text the key rule would not have let through (pasted letters, a negative number typed and
    // saved with the mouse) is refused as the key rule refuses it; an emptied box stores 0.
    if (!txtSfStore->text().trimmed().isEmpty() && !safetyStockValue(txtSfStore->text())) {
        ui::ShowMsgById(m_session, this, 295, ui::MsgIcon::Exclamation);
        txtSfStore->setFocus();
        return false;
    }
    return true;
}

void FrmPtNewIN::ClearAllText() {
    const QList<QLineEdit*> boxes{txtPartNo, txtPartName, txtMchMod,
                                  txtMkName, txtSfStore,  txtLocation};
    for (QLineEdit* edit : boxes)
        edit->clear();
    txtPartDesc->clear();
}

void FrmPtNewIN::cmdSave_Click() {
    if (!CheckPartInput())
        return;
    // Blanks around the number would make it unfindable by typing it.
    txtPartNo->setText(txtPartNo->text().trimmed());
    ReplaceQuotes();
    NewPart part;
    part.partNo = txtPartNo->text();
    part.partName = txtPartName->text();
    part.partDesc = txtPartDesc->toPlainText();
    part.goodsModel = txtMchMod->text();
    part.makerName = txtMkName->text();
    part.safetyNum = core::toInt32(core::leadingNumber(txtSfStore->text()));
    part.location = txtLocation->text();
    part.userId = m_session.userId();
    std::optional<data::DbError> refused;
    try {
        // Another clerk registering the same number holds it until he commits.
        const auto registered = [&part](data::Connection& conn) {
            insertPart(conn, part);
            return true;
        };
        if (!ui::runSave(m_session, this, registered))
            return;
    } catch (const data::DbError& error) {
        refused = error;
    }
    if (refused) {
        // Registration reports a refused row itself, under the window's caption; a number
        // registered since it was checked, here or by another clerk, gets the message for it.
        if (refused->isDuplicateKey()) {
            ui::ShowMsgById(m_session, this, 476, ui::MsgIcon::Exclamation);
            txtPartNo->setFocus();
        } else {
            ui::msgBox(this, refused->description(), windowTitle(), ui::MsgIcon::Critical);
        }
        return;
    }
    ui::msgBox(this, ui::msgText(m_session, 292), QStringLiteral("新物品资料录入成功！"),
               ui::MsgIcon::Information);
    ClearAllText();
    txtPartNo->setFocus();
}

} // namespace ledger
