/*
 * Window for adding a user. Save runs the shared input checks with an empty own id, then inserts
 * the trimmed values and reports any refusal. On success it shows a message, closes, and reopens
 * the rights window. A database error is shown under the window's caption, and the window stays
 * open with its input.
 */
#include "users/frmAddUser.h"

#include "data/DbError.h"
#include "session/Session.h"
#include "ui/Dialogs.h"
#include "ui/Texts.h"
#include "ui/WorkWindows.h"
#include "users/UserRules.h"

#include <QLineEdit>
#include <QPushButton>

namespace users {

frmAddUser::frmAddUser(core::Session& session, QWidget* parent)
    : UserForm(session, QStringLiteral("frmAddUser"), true, parent) {
    setWindowTitle(QStringLiteral("添加用户"));
    connect(cmdSave, &QPushButton::clicked, this, &frmAddUser::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddUser::cmdCancel_Click);
}

void frmAddUser::Form_Load() {
    ui::captionsFollowLanguage(m_session, this);
    ui::placeWorkWindow(this);
}

void frmAddUser::cmdCancel_Click() {
    close();
}

void frmAddUser::cmdSave_Click() {
    try {
        if (!CheckUserInput())
            return;
        const UserSaveOutcome outcome =
            insertUser(m_session.db(), txtLoginId->text().trimmed(), txtUserName->text().trimmed(),
                       txtUserDesc->text().trimmed(), txtPwd1->text().trimmed());
        if (!ReportRefusal(outcome))
            return;
        ui::msgBox(this, ui::msgText(m_session, 292), QStringLiteral("添加用户成功！"),
                   ui::MsgIcon::Information);
    } catch (const data::DbError& error) {
        // A failed save is shown under the window's caption; the window stays open.
        ui::msgBox(this, ui::dbErrorText(m_session, error), windowTitle(), ui::MsgIcon::Critical);
        return;
    }
    // Reached only after a successful insert; every refusal or error returned earlier.
    close();
    // The rights window is opened afresh so that its lists show the new user.
    ui::reopenWorkWindow(QStringLiteral("FrmUserRight"));
}

} // namespace users
