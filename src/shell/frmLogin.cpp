#include "frmLogin.h"

#include "MdiFrmMain.h"
#include "Startup.h"
#include "base/IniFile.h"
#include "base/Passwords.h"
#include "base/Titles.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "ledger/SafetyStock.h"
#include "session/Session.h"
#include "ui/Dialogs.h"
#include "ui/QtLanguage.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"
#include "users/UserRules.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace shell {

namespace {

QPixmap loginPicture() {
    QPixmap picture(96, 96);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(40, 110, 165));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(28, 10, 40, 40));
    painter.drawRoundedRect(QRectF(14, 54, 68, 36), 16, 16);
    painter.setBrush(QColor(255, 190, 80));
    painter.drawRect(QRectF(60, 62, 26, 26));
    return picture;
}

} // namespace

frmLogin::frmLogin(core::Session& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session) {
    setObjectName(QStringLiteral("frmLogin"));
    setAttribute(Qt::WA_DeleteOnClose);

    picture = ui::newLabel(this, "picture", {});
    picture->setPixmap(loginPicture());
    frame = ui::named(new QGroupBox(this), "frame");
    lblusername = ui::newLabel(frame, "lblusername", QStringLiteral("用户名："));
    lblpwd = ui::newLabel(frame, "lblpwd", QStringLiteral("密　码："));
    txtUserID = ui::newBox(frame, "txtUserID");
    TxtPwd = ui::newBox(frame, "TxtPwd");
    TxtPwd->setEchoMode(QLineEdit::Password);
    cmdOK = ui::newButton(this, "cmdOK", QStringLiteral("确定"));
    cmdCancel = ui::newButton(this, "cmdCancel", QStringLiteral("取消"));

    auto* fields = new QGridLayout(frame);
    fields->addWidget(lblusername, 0, 0);
    fields->addWidget(txtUserID, 0, 1);
    fields->addWidget(lblpwd, 1, 0);
    fields->addWidget(TxtPwd, 1, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(frame, 1);
    ui::layOutAboveButtons(this, top, 0, {cmdOK, cmdCancel});
    setMinimumWidth(380);

    txtUserID->installEventFilter(this);
    TxtPwd->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
}

void frmLogin::Form_Load() {
    core::Session& s = m_session;
    // The language the workstation chose last; Simplified Chinese when it chose none.
    s.setLangIndex(core::storedLanguage(s.workstation.configPath));
    ui::useQtLanguage(s.langIndex());
    const QString& lastUser = s.workstation.lastUser;
    txtUserID->setText(lastUser);
    setWindowTitle(QString::fromLatin1(core::kClientTitle));
    ui::captionsFollowLanguage(s, this);
    // A remembered user only has the password left to type.
    if (!lastUser.trimmed().isEmpty())
        TxtPwd->setFocus(Qt::OtherFocusReason);
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && event->type() == QEvent::FocusIn) {
        // Select after the focus change has settled, or the click would undo the selection.
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    } else if (box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (box == txtUserID)
                TxtPwd->setFocus(Qt::TabFocusReason);
            else
                cmdOK_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmLogin::cmdCancel_Click() {
    endProgram(m_session, 0);
}

std::unique_ptr<data::Connection> frmLogin::signInAs(const QString& account, const QString& typed) {
    if (account.isEmpty())
        return nullptr;
    try {
        // The server checks the password: the client holds no password material of anyone.
        return m_session.openAccountLink(account, core::accountPassword(typed));
    } catch (const data::DbError& error) {
        if (error.nativeError() == kWrongPassword)
            return nullptr;
        throw;
    }
}

void frmLogin::cmdOK_Click() {
    try {
        const QString user = txtUserID->text().trimmed();
        if (user.isEmpty()) {
            ui::ShowMsgById(m_session, this, 283, ui::MsgIcon::Exclamation);
            return;
        }
        // The typed text is data: it is compared, never parsed as filter syntax. An exact login
        // id wins over a user name, so another user's name can never shadow an id.
        const std::optional<users::LoginAccount> found =
            users::findLoginAccount(m_session.startupDb(), user);
        if (!found)
            return;
        std::unique_ptr<data::Connection> own = signInAs(found->account, TxtPwd->text());
        std::optional<users::SignedInUser> me;
        if (own)
            me = users::readSignedInUser(*own);
        if (!me) {
            ui::ShowMsgById(m_session, this, 284, ui::MsgIcon::Exclamation);
            TxtPwd->setFocus();
            return;
        }
        own->setSessionRole(users::databaseRole(me->role));
        CompleteLogin(std::move(own), *me);
    } catch (const data::DbError& error) {
        // The login reports its own failures: the driver's text under an information icon.
        ui::msgBox(this, ui::dbErrorText(m_session, error), windowTitle(),
                   ui::MsgIcon::Information);
    }
}

void frmLogin::CompleteLogin(std::unique_ptr<data::Connection> own, const users::SignedInUser& me) {
    core::Session& s = m_session;
    s.useUserLink(std::move(own));
    s.signIn(me.userId, me.userName, me.role);
    s.flags.belowSafety = core::anyBelowSafety(s.db());
    // A new sign-in starts afresh: the earlier user's log-out does not make this user's close box
    // ask to log out.
    s.flags.loggingOut = false;
    MdiFrmMain* main = mainWindow(s);
    main->setInterval();
    s.workstation.lastUser = s.userId();
    core::WriteIniValue(QStringLiteral("LoginInfo"), QStringLiteral("lastUser"), s.userId(),
                        s.workstation.configPath);
    main->show();
    close();
}

frmLogin* showLoginWindow(core::Session& session) {
    auto* login = new frmLogin(session);
    login->Form_Load();
    login->show();
    // After a log-out no other window is left to place it by: it opens in the screen's middle.
    ui::centreOnScreen(login);
    return login;
}

} // namespace shell
