#pragma once

#include "data/Recordset.h"
#include "session/Session.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

// The login window: checks the user against tb_user, signs the user into the session and opens
// the main window with it.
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
    void NewUserRecordset();
    bool CheckPassword(const QString& typed);
    void upgradeStoredPassword(const QString& typed);
    void CompleteLogin();

    core::Session& m_session;
    data::Recordset m_userRs;
};

// Creates, loads and shows a fresh login window (start-up and log-out).
frmLogin* showLoginWindow(core::Session& session);

} // namespace shell
