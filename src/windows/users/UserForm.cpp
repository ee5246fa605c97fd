/*
 * Base widget shared by the add-user and change-password windows. It provides five labelled boxes
 * with Save and Cancel, and Enter moves focus from box to box. A subclass's Save calls
 * CheckUserInput, then its own database call, then ReportRefusal on the outcome. ReportRefusal
 * turns each refusal into the message the user sees.
 */
#include "users/UserForm.h"

#include "session/Session.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"
#include "users/UserRules.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace users {

// addingUser chooses the message for mismatched passwords and is passed to checkUser.
UserForm::UserForm(core::Session& session, const QString& windowName, bool addingUser,
                   QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_addingUser(addingUser) {
    setObjectName(windowName);
    Label1 = ui::newLabel(this, "Label1", QStringLiteral("登录ID："));
    Label2 = ui::newLabel(this, "Label2", QStringLiteral("用户名："));
    Label3 = ui::newLabel(this, "Label3", QStringLiteral("用户描述："));
    Label4 = ui::newLabel(this, "Label4", QStringLiteral("密码："));
    Label5 = ui::newLabel(this, "Label5", QStringLiteral("确认密码："));
    // The lengths of the tb_user columns.
    txtLoginId = ui::newBox(this, "txtLoginId", 30);
    txtUserName = ui::newBox(this, "txtUserName", 50);
    txtUserDesc = ui::newBox(this, "txtUserDesc", 200);
    txtPwd1 = ui::newBox(this, "txtPwd1", 128);
    txtpwd2 = ui::newBox(this, "txtpwd2", 128);
    txtPwd1->setEchoMode(QLineEdit::Password);
    txtpwd2->setEchoMode(QLineEdit::Password);
    cmdSave = ui::newButton(this, "cmdSave", QStringLiteral("保存(&S)"));
    cmdCancel = ui::newButton(this, "cmdCancel", QStringLiteral("取消(&C)"));

    auto* grid = new QGridLayout;
    const std::pair<QLabel*, QLineEdit*> rows[] = {{Label1, txtLoginId},
                                                   {Label2, txtUserName},
                                                   {Label3, txtUserDesc},
                                                   {Label4, txtPwd1},
                                                   {Label5, txtpwd2}};
    int row = 0;
    for (const auto& [label, box] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        // Each box routes its keys through eventFilter.
        box->installEventFilter(this);
        ++row;
    }
    ui::layOutAboveButtons(this, grid, 0, {cmdSave, cmdCancel});
    setMinimumWidth(420);
}

// Return or Enter in any box moves focus to the next child and is consumed, so the box does not
// handle it too. All other events go on to the base class.
bool UserForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The checks run in a fixed order and the first failure wins. A login id containing a quote or
// comma gets message 302, before the name is even looked at. A name like "a,b" gets 303. The
// database check runs only after every local check passes.
bool UserForm::CheckUserInput(const QString& ownId) {
    using ui::MsgIcon;
    auto refuse = [this](int message) {
        ui::ShowMsgById(m_session, this, message, MsgIcon::Exclamation);
        return false;
    };
    auto hasQuoteOrComma = [](const QString& text) {
        return text.contains(QLatin1Char('\'')) || text.contains(QLatin1Char(','));
    };
    if (hasQuoteOrComma(txtLoginId->text()))
        return refuse(302);
    if (hasQuoteOrComma(txtUserName->text()))
        return refuse(303);
    // The description is mended in place; the user sees the change and presses Save again.
    if (txtUserDesc->text().contains(QLatin1Char('\''))) {
        // A description like "it's" becomes "it|s" and the check returns false without a message.
        txtUserDesc->setText(txtUserDesc->text().replace(QLatin1Char('\''), QLatin1Char('|')));
        return false;
    }
    if (txtUserDesc->text().contains(QLatin1Char(','))) {
        // Commas become the full-width comma U+FF0C.
        txtUserDesc->setText(txtUserDesc->text().replace(QLatin1Char(','), QChar(0xFF0C)));
        return false;
    }
    if (txtUserName->text().trimmed().isEmpty())
        return refuse(283);
    // The untrimmed texts are compared, so "abc " against "abc" is a mismatch even though the save
    // trims.
    if (txtPwd1->text() != txtpwd2->text())
        return refuse(m_addingUser ? 302 : 307);
    if (txtPwd1->text().trimmed().isEmpty())
        return refuse(304);
    // Length is measured after trimming: "  ab " counts as 2 and is refused.
    if (txtPwd1->text().trimmed().size() < 3)
        return refuse(305);
    // The same refusals as the save's, before anything is written.
    return ReportRefusal(checkUser(m_session.db(), ownId, txtLoginId->text().trimmed(),
                                   txtUserName->text().trimmed(), m_addingUser));
}

// Saved returns true and shows nothing. Gone shows a plain error under the window's caption. Every
// other outcome shows its message id with the exclamation icon and returns false.
bool UserForm::ReportRefusal(UserSaveOutcome outcome) {
    int message = 0;
    switch (outcome) {
    case UserSaveOutcome::Saved:
        return true;
    case UserSaveOutcome::Gone:
        // The user was deleted or renamed elsewhere since the window loaded.
        ui::msgBox(this, QStringLiteral("error！"), windowTitle(), ui::MsgIcon::Critical);
        return false;
    case UserSaveOutcome::IdInLedger:
        message = 9223;
        break;
    case UserSaveOutcome::IdTaken:
        message = 306;
        break;
    // Another administrator saved a clashing user since the window's own check.
    case UserSaveOutcome::IdIsOthersName:
        message = 9221;
        break;
    case UserSaveOutcome::NameIsOthersIdOrName:
        message = 9222;
        break;
    case UserSaveOutcome::NotAllowed:
        message = kRefusedByServer;
        break;
    }
    ui::ShowMsgById(m_session, this, message, ui::MsgIcon::Exclamation);
    return false;
}

} // namespace users
