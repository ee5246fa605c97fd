#pragma once

#include "session/Session.h"

#include "users/UserForm.h"

namespace users {

// Creates a user: active, without a role, password stored as its hash.
class frmAddUser final : public UserForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmAddUser)

public:
    explicit frmAddUser(core::Session& session, QWidget* parent = nullptr);

    void Form_Load();
    void cmdSave_Click();
    void cmdCancel_Click();
};

} // namespace users
