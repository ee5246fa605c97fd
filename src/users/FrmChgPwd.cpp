#include "users/FrmChgPwd.h"

#include "app/AppState.h"
#include "app/ChildWindows.h"
#include "app/Dialogs.h"
#include "app/Texts.h"
#include "data/Connection.h"
#include "data/DbError.h"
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
    app::AppState& s = app::state();
    app::LoadCaptions(this);
    // Only an Admin edits other users; everybody else edits himself.
    m_userId = s.pwdFormMode && s.curRole == 1 ? s.pwdUserId : s.curUserId;
    try {
        data::Recordset user = app::db().query(
            data::Statement::of(QStringLiteral("select * from tb_user where user_id=?"), m_userId));
        if (user.recordCount() == 1) {
            user.moveFirst();
            txtLoginId->setText(user.text(QStringLiteral("user_id")));
            txtUserName->setText(user.text(QStringLiteral("user_name")));
            txtUserDesc->setText(user.text(QStringLiteral("user_desc")));
        }
    } catch (const data::DbError& error) {
        app::MsgBox(this, error.description(), windowTitle(), app::MsgIcon::Critical);
    }
    // The stored password is a hash: both boxes start empty and the password is typed again.
    txtPwd1->clear();
    txtpwd2->clear();
    app::PlaceChild(this, 1000, 600);
}

void FrmChgPwd::cmdCancel_Click() {
    close();
}

void FrmChgPwd::cmdSave_Click() {
    app::AppState& s = app::state();
    const QString userId = txtLoginId->text().trimmed();
    const QString userName = txtUserName->text().trimmed();
    try {
        if (!CheckUserInput())
            return;
        const qint64 changed = UpdateUser(app::db(), m_userId, userId, userName,
                                          txtUserDesc->text().trimmed(), txtPwd1->text().trimmed());
        if (changed == 0) {
            // The user was deleted or renamed elsewhere since the window loaded.
            app::MsgBox(this, QStringLiteral("error！"), windowTitle(), app::MsgIcon::Critical);
            return;
        }
        if (m_userId.compare(s.curUserId, Qt::CaseInsensitive) == 0) {
            // The logged-in user renamed himself: later postings must carry the new id.
            s.curUserId = userId;
            s.curUserName = userName;
        }
        m_userId = userId;
        app::MsgBox(this, app::MsgText(292), QStringLiteral("密码修改成功！"),
                    app::MsgIcon::Information);
    } catch (const data::DbError& error) {
        app::MsgBox(this, error.description(), windowTitle(), app::MsgIcon::Critical);
        return;
    }
    close();
}

} // namespace users
