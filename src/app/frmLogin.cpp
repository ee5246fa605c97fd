/*
 * Login window with user name and password boxes beside a drawn picture. OK loads the active users
 * and filters them to the one row whose name or ID equals the typed text. It then checks the
 * password and rehashes a plain-text stored one. Finally it fills the shared app state, shows the
 * main window and closes itself. Enter moves from the name box to the password box and submits
 * from there; Cancel ends the program. ShowLoginWindow builds the window and calls Form_Load
 * before show, so the last user name is filled in.
 */
#include "app/frmLogin.h"

#include "app/AppState.h"
#include "app/Dialogs.h"
#include "app/IniFile.h"
#include "app/Layouts.h"
#include "app/MdiFrmMain.h"
#include "app/Passwords.h"
#include "app/SafetyStock.h"
#include "app/Startup.h"
#include "app/Texts.h"
#include "data/Connection.h"
#include "data/DbError.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace app {

namespace {

// Draws a 96×96 figure on a transparent pixmap at runtime: a head circle, a rounded body and a
// square on the right.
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

frmLogin::frmLogin(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setAttribute(Qt::WA_DeleteOnClose);

    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setPixmap(loginPicture());
    frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("frame"));
    lblusername = new QLabel(QStringLiteral("用户名："), frame);
    lblusername->setObjectName(QStringLiteral("lblusername"));
    lblpwd = new QLabel(QStringLiteral("密　码："), frame);
    lblpwd->setObjectName(QStringLiteral("lblpwd"));
    txtUserID = new QLineEdit(frame);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    TxtPwd = new QLineEdit(frame);
    TxtPwd->setObjectName(QStringLiteral("TxtPwd"));
    TxtPwd->setEchoMode(QLineEdit::Password);
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter is handled by the event filter, not by a default button.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto* fields = new QGridLayout(frame);
    fields->addWidget(lblusername, 0, 0);
    fields->addWidget(txtUserID, 0, 1);
    fields->addWidget(lblpwd, 1, 0);
    fields->addWidget(TxtPwd, 1, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(frame, 1);
    LayOutAboveButtons(this, top, 0, {cmdOK, cmdCancel});
    setMinimumWidth(380);

    // One filter serves both boxes: it selects their text on focus and routes Enter.
    txtUserID->installEventFilter(this);
    TxtPwd->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
}

void frmLogin::Form_Load() {
    AppState& s = state();
    s.langIndex = 2;
    // lastUser is kept in state by CompleteLogin and written to the ini file there.
    txtUserID->setText(s.lastUser);
    setWindowTitle(QString::fromLatin1(kClientTitle));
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
            // Returning true keeps the Enter key from reaching the line edit.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmLogin::cmdCancel_Click() {
    EndProgram(0);
}

void frmLogin::NewUserRecordset() {
    m_userRs = data::Recordset();
}

// Rules: a null stored password accepts only an empty typed one; for example, null with "x" fails.
// Otherwise PasswordMatches decides, and a null stored value with typed text never matches.
bool frmLogin::CheckPassword(const QString& typed) {
    const QVariant stored = m_userRs.field(QStringLiteral("pwd"));
    if (stored.isNull() && typed.isEmpty())
        return true;
    return !stored.isNull() && PasswordMatches(stored.toString(), typed);
}

void frmLogin::UpgradeStoredPassword(const QString& typed) {
    const QVariant stored = m_userRs.field(QStringLiteral("pwd"));
    // Runs only after a successful check, so the hash is made from a password known to be right.
    if (stored.isNull() || IsPasswordHash(stored.toString()))
        return;
    // An older row kept the password in plain text: replace it with its hash now that it matched.
    db().execute(data::Statement::of(QStringLiteral("update tb_user set pwd=? where user_id=?"),
                                     HashPassword(typed),
                                     m_userRs.text(QStringLiteral("user_id"))));
}

void frmLogin::cmdOK_Click() {
    AppState& s = state();
    try {
        // Trimmed, so " admin " finds "admin"; an empty name gets a message instead of a query.
        const QString user = txtUserID->text().trimmed();
        if (user.isEmpty()) {
            ShowMsgById(this, 283, MsgIcon::Exclamation);
            return;
        }
        s.sqlText =
            QStringLiteral("select * from tb_user where status='Y' order by user_name desc");
        // Resetting first means a throwing query leaves no rows from an earlier attempt in the
        // recordset.
        NewUserRecordset();
        m_userRs = db().query(data::Statement(s.sqlText));
        // The typed text is data: it is compared, never parsed as filter syntax.
        m_userRs.setFilter(data::Filter::equals(QStringLiteral("user_name"), user) ||
                           data::Filter::equals(QStringLiteral("user_id"), user));
        // Zero matches, or a name shared by several active users, ends the click without a
        // message.
        if (m_userRs.recordCount() != 1)
            return;
        // The password is trimmed too, so surrounding spaces are ignored both when comparing and
        // when hashing.
        const QString typed = TxtPwd->text().trimmed();
        if (!CheckPassword(typed)) {
            ShowMsgById(this, 284, MsgIcon::Exclamation);
            // Focus goes back to the password box so it can be retyped.
            TxtPwd->setFocus();
            return;
        }
        UpgradeStoredPassword(typed);
        CompleteLogin();
    } catch (const data::DbError& error) {
        // Database errors from the query, the upgrade or the login steps show as a message, and
        // the window stays open.
        MsgBox(this, error.description(), windowTitle(), MsgIcon::Information);
    }
}

void frmLogin::CompleteLogin() {
    AppState& s = state();
    s.curUserId = m_userRs.text(QStringLiteral("user_ID"));
    s.curUserName = m_userRs.text(QStringLiteral("user_name"));
    const QVariant role = m_userRs.field(QStringLiteral("role"));
    // A user without a role works as a Normal user, whichever way the password was checked.
    s.curRole = role.isNull() ? short(3) : static_cast<short>(role.toInt());
    s.belowSafety = AnyBelowSafety(db());
    // On the first sign-in this creates and loads the main frame.
    MdiFrmMain* main = MainWindow();
    main->setInterval();
    s.lastUser = s.curUserId;
    // Saving the ID lets the next start prefill the user box.
    WriteIniValue(QStringLiteral("LoginInfo"), QStringLiteral("lastUser"), s.curUserId,
                  s.configPath);
    // The main window is shown before this one closes, so a visible window remains throughout.
    main->show();
    close();
}

// The window deletes itself on close, so the returned pointer is only good until sign-in or
// cancel.
frmLogin* ShowLoginWindow() {
    auto* login = new frmLogin;
    login->Form_Load();
    login->show();
    return login;
}

} // namespace app
