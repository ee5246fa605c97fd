#pragma once

#include "session/Session.h"
#include "users/UserRules.h"

#include <QWidget>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

// The login window: signs the user in to the server with his own account, takes that link into
// the session and opens the main window with it.
class frmLogin final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmLogin)

public:
    explicit frmLogin(core::Session& session, QWidget* parent = nullptr);

    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();

    QLabel* picture = nullptr;
    QGroupBox* frame = nullptr;
    QLabel* lblusername = nullptr;
    QLabel* lblpwd = nullptr;
    QLineEdit* txtUserID = nullptr;
    QLineEdit* TxtPwd = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The server's answer to a wrong password or an unknown account.
    static constexpr int kWrongPassword = 1045;
    // The user's own link, or nothing when the server refuses the password. Throws DbError for
    // any other failure.
    std::unique_ptr<data::Connection> signInAs(const QString& account, const QString& typed);
    void CompleteLogin(std::unique_ptr<data::Connection> own, const users::SignedInUser& me);

    core::Session& m_session;
};

// Creates, loads and shows a fresh login window (start-up and log-out).
frmLogin* showLoginWindow(core::Session& session);

} // namespace shell
