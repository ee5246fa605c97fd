#include "users/FrmChgPwd.h"

#include "base/IniFile.h"
#include "data/DbError.h"
#include "session/Session.h"
#include "ui/Dialogs.h"
#include "ui/Texts.h"
#include "ui/WorkWindows.h"
#include "users/UserRules.h"

#include <QLineEdit>
#include <QPushButton>

namespace users {

FrmChgPwd::FrmChgPwd(core::Session& session, std::optional<QString> pwdUserId, QWidget* parent)
    : UserForm(session, QStringLiteral("FrmChgPwd"), false, parent)
    , m_pwdUserId(std::move(pwdUserId)) {
    setWindowTitle(QStringLiteral("更改密码"));
    connect(cmdSave, &QPushButton::clicked, this, &FrmChgPwd::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmChgPwd::cmdCancel_Click);
}

void FrmChgPwd::Form_Load() {
    ui::captionsFollowLanguage(m_session, this);
    // Only an Admin edits other users; everybody else edits himself.
    m_userId = m_pwdUserId && core::canAdministerUsers(m_session.role()) ? *m_pwdUserId
                                                                         : m_session.userId();
    if (const std::optional<UserText> user = readUser(m_session.db(), m_userId)) {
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
    const QString userId = txtLoginId->text().trimmed();
    const QString userName = txtUserName->text().trimmed();
    try {
        if (!CheckUserInput(m_userId))
            return;
        const UserSaveOutcome outcome =
            saveUserChanges(m_session.db(), m_userId, userId, userName,
                            txtUserDesc->text().trimmed(), txtPwd1->text().trimmed());
        if (!ReportRefusal(outcome))
            return;
        TakeOverNewId(userId, userName);
        ui::msgBox(this, ui::msgText(m_session, 292), QStringLiteral("密码修改成功！"),
                   ui::MsgIcon::Information);
    } catch (const data::DbError& error) {
        // Another clerk took the id between the check and the save.
        if (error.isDuplicateKey()) {
            ui::ShowMsgById(m_session, this, 306, ui::MsgIcon::Exclamation);
            return;
        }
        // A failed save is shown under the window's caption; the window stays open.
        ui::msgBox(this, ui::dbErrorText(m_session, error), windowTitle(), ui::MsgIcon::Critical);
        return;
    }
    close();
}

void FrmChgPwd::TakeOverNewId(const QString& userId, const QString& userName) {
    core::Session& s = m_session;
    if (m_userId.compare(s.userId(), Qt::CaseInsensitive) == 0) {
        // The logged-in user renamed himself: later postings and the status bar carry the new id.
        s.renameUser(userId, userName);
        ui::workWindows().currentUserChanged();
    }
    // The next start offers the id that still logs in.
    const QString lastUser = core::ReadIniValue(
        QStringLiteral("LoginInfo"), QStringLiteral("lastUser"), s.workstation.configPath);
    if (m_userId.compare(lastUser, Qt::CaseInsensitive) == 0) {
        s.workstation.lastUser = userId;
        core::WriteIniValue(QStringLiteral("LoginInfo"), QStringLiteral("lastUser"), userId,
                            s.workstation.configPath);
    }
    m_userId = userId;
}

} // namespace users
