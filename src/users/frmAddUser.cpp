/*
 * Add-user form built on UserForm. Save checks the input and inserts the user, passing the
 * signed-in user's id. It then confirms, closes and opens the rights window anew. A database error
 * is shown and the form stays open.
 */
#include "users/frmAddUser.h"

#include "app/AppState.h"
#include "app/ChildWindows.h"
#include "app/Dialogs.h"
#include "app/Texts.h"
#include "data/DbError.h"
#include "users/UserRules.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

namespace users {

frmAddUser::frmAddUser(QWidget* parent)
    : UserForm(QStringLiteral("frmAddUser"), true, parent) {
    setWindowTitle(QStringLiteral("添加用户"));
    connect(cmdSave, &QPushButton::clicked, this, &frmAddUser::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddUser::cmdCancel_Click);
}

void frmAddUser::Form_Load() {
    app::LoadCaptions(this);
    app::PlaceChild(this, 1000, 600);
}

void frmAddUser::cmdCancel_Click() {
    close();
}

void frmAddUser::cmdSave_Click() {
    try {
        if (!CheckUserInput())
            return;
        InsertUser(app::db(), txtLoginId->text().trimmed(), txtUserName->text().trimmed(),
                   txtUserDesc->text().trimmed(), txtPwd1->text().trimmed(),
                   app::state().curUserId);
        app::MsgBox(this, app::MsgText(292), QStringLiteral("添加用户成功！"),
                    app::MsgIcon::Information);
    } catch (const data::DbError& error) {
        app::MsgBox(this, error.description(), windowTitle(), app::MsgIcon::Critical);
        return;
    }
    close();
    // The rights window is opened afresh so that its lists show the new user.
    if (QWidget* rights = app::FindChildWindow(QStringLiteral("FrmUserRight"))) {
        // The rights window's frame is its QMdiSubWindow when it has one, else the window itself.
        // Closing and then deleting that frame removes the old window before OpenChildWindow runs.
        QWidget* frame = qobject_cast<QMdiSubWindow*>(rights->parentWidget());
        if (!frame)
            frame = rights;
        frame->close();
        delete frame;
    }
    app::OpenChildWindow(QStringLiteral("FrmUserRight"));
}

} // namespace users
