#pragma once

#include "session/Session.h"

#include "data/Recordset.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace users {

// Lists the users the viewer may manage, gives roles, disables, deletes (Admins) and opens the
// add-user and edit-user windows.
class FrmUserRight final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmUserRight)

public:
    explicit FrmUserRight(core::Session& session, QWidget* parent = nullptr);

    // False when the user may not manage users: the window then closed itself.
    bool Form_Load();
    void FillUserLists();
    void List1_Click();
    void cmdSave_Click();
    void cmdDel_Click();
    void cmdUpd_Click();
    void cmdadd_Click();
    void cmdExit_Click();

    // The id of the user selected in List1; empty when none is.
    QString selectedUserId() const;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* List1 = nullptr;
    QListWidget* List2 = nullptr;
    QPushButton* cmdadd = nullptr;
    QPushButton* cmdUpd = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdExit = nullptr;

private:
    core::Session& m_session;
    void ShowError(const QString& text);

    data::Recordset m_users;
};

} // namespace users
