#pragma once

#include "session/Session.h"

#include "users/UserForm.h"
#include "users/UserRules.h"

#include <optional>

namespace users {

// Edits a user's id, name, description and password: the logged-in user's own from the main
// window, any user's from the rights window (Admins).
class FrmChgPwd final : public UserForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmChgPwd)

public:
    // Without `pwdUserId` the window edits the signed-in user.
    explicit FrmChgPwd(core::Session& session, std::optional<QString> pwdUserId = std::nullopt,
                       QWidget* parent = nullptr);

    void Form_Load();
    void cmdSave_Click();
    void cmdCancel_Click();

    // The user being edited, as it was when the window loaded.
    const QString& editedUserId() const { return m_userId; }

private:
    // After a save under a new id: the session, the status bar and Config.ini follow it.
    void TakeOverNewId(const QString& userId, const QString& userName);

    std::optional<QString> m_pwdUserId;
    QString m_userId;
};

} // namespace users
