#pragma once

#include "session/Session.h"

#include "users/UserRules.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace users {

// The server refused what the signed-in user's role may not do.
inline constexpr int kRefusedByServer = 9224;

// The boxes and the input check that the add-user and change-password windows share.
class UserForm : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UserForm)

public:
    // The checks run by Save, in order; false when one failed (its message, if any, was shown).
    // `ownId` is the edited user's stored id (empty for a new user). Throws DbError.
    bool CheckUserInput(const QString& ownId = QString());

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* txtLoginId = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtUserDesc = nullptr;
    QLineEdit* txtPwd1 = nullptr;
    QLineEdit* txtpwd2 = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    core::Session& m_session;
    UserForm(core::Session& session, const QString& windowName, bool addingUser, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shows why a save was refused; true when it was saved.
    bool ReportRefusal(UserSaveOutcome outcome);

private:
    bool m_addingUser;
};

} // namespace users
