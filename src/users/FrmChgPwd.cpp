#include "users/FrmChgPwd.h"

#include "core/AppState.h"
#include "data/DbError.h"
#include "ui/Dialogs.h"
#include "ui/Texts.h"
#include "ui/WorkWindows.h"
#include "users/UserRules.h"

#include <QLineEdit>
#include <QPushButton>

namespace users {

FrmChgPwd::FrmChgPwd(QWidget* parent)
    : UserForm(QStringLiteral("FrmChgPwd"), false, parent) {
    setWindowTitle(QStringLiteral("更改密码"));
    connect(cmdSave, &QPushButton::clicked, this, &FrmChgPwd::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmChgPwd::cmdCancel_Click);
}

void FrmChgPwd::Form_Load() {
    core::AppState& s = core::state();
    ui::LoadCaptions(this);
    // Only an Admin edits other users; everybody else edits himself.
    m_userId = s.pwdFormMode && s.curRole == 1 ? s.pwdUserId : s.curUserId;
    if (const std::optional<UserText> user = ReadUser(core::db(), m_userId)) {
        txtLoginId->setText(user->userId);
        txtUserName->setText(user->userName);
        txtUserDesc->setText(user->userDesc);
    }
    // The stored password is a hash: both boxes start empty and the password is typed again.
    txtPwd1->clear();
    txtpwd2->clear();
    ui::placeWorkWindow(this);
}

void FrmChgPwd::cmdCancel_Click() {
    close();
}

void FrmChgPwd::cmdSave_Click() {
    core::AppState& s = core::state();
    const QString userId = txtLoginId->text().trimmed();
    const QString userName = txtUserName->text().trimmed();
    try {
        if (!CheckUserInput())
            return;
        const qint64 changed = UpdateUser(core::db(), m_userId, userId, userName,
                                          txtUserDesc->text().trimmed(), txtPwd1->text().trimmed());
        if (changed == 0) {
            // The user was deleted or renamed elsewhere since the window loaded.
            ui::MsgBox(this, QStringLiteral("error！"), windowTitle(), ui::MsgIcon::Critical);
            return;
        }
        if (m_userId.compare(s.curUserId, Qt::CaseInsensitive) == 0) {
            // The logged-in user renamed himself: later postings must carry the new id.
            s.curUserId = userId;
            s.curUserName = userName;
        }
        m_userId = userId;
        ui::MsgBox(this, ui::MsgText(292), QStringLiteral("密码修改成功！"),
                   ui::MsgIcon::Information);
    } catch (const data::DbError& error) {
        // A failed save is shown under the window's caption; the window stays open.
        ui::MsgBox(this, ui::DbErrorText(error), windowTitle(), ui::MsgIcon::Critical);
        return;
    }
    close();
}

} // namespace users
