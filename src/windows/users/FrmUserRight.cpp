/*
 * Shows the users in List1 and the role entries in List2. Moving through List1 filters the
 * recordset m_users to that user and selects the matching role entry. Save applies the selected
 * role row to the selected user and Delete removes him; both refill the lists afterwards. Update
 * and Add hand over to the edit-user and add-user windows by name. Form_Load must run first,
 * because it fills the lists and hides the buttons reserved for Admins, and the handlers for those
 * buttons check the role again.
 */
#include "users/FrmUserRight.h"

#include "data/DbError.h"
#include "session/Session.h"
#include "ui/Dialogs.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"
#include "ui/WorkWindows.h"
#include "users/FrmChgPwd.h"
#include "users/UserForm.h"
#include "users/UserRules.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace users {

namespace {

// Used as the caption of the success message after both Save and Delete.
const QString kUserRightTitle = QStringLiteral("用户级别设置成功！");

// Entries carry the name padded with blanks before "login_id="; with Chinese names blanks do not
// line up, so the id part is drawn at a column of its own.
class UserEntryDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the standard item with its text removed, then splits the entry at its last "
    // login_id=" and draws the two halves itself. For "王小明    login_id=clerk" the name is "王小明"
    // with the blanks trimmed, and the id part is "login_id=clerk". An entry without the marker is
    // drawn whole as the name, with an empty id part.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString entry = opt.text;
        // With the text cleared, the style paints the background, selection and focus without also
        // painting an unaligned copy of the text.
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const qsizetype mark = entry.lastIndexOf(QStringLiteral(" login_id="));
        const QString name = mark < 0 ? entry : entry.left(mark).trimmed();
        const QString id = mark < 0 ? QString() : entry.mid(mark + 1);
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        // The id column starts eleven twentieths of the way into the text area. For a 400-pixel
        // area starting at x = 4 it starts at 224, and the name is elided to 212 pixels, which
        // leaves an 8-pixel gap.
        const int idColumn = text.left() + text.width() * 11 / 20;
        painter->save();
        // Selected rows use the highlighted-text colour, so both halves stay readable on the
        // selection background.
        painter->setPen(opt.palette.color(
            opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(
            text.adjusted(0, 0, idColumn - text.right(), 0), Qt::AlignLeft | Qt::AlignVCenter,
            opt.fontMetrics.elidedText(name, Qt::ElideRight, idColumn - text.left() - 8));
        painter->drawText(QRect(idColumn, text.top(), text.right() - idColumn, text.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, id);
        painter->restore();
    }
};

} // namespace

FrmUserRight::FrmUserRight(core::Session& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session) {
    setObjectName(QStringLiteral("FrmUserRight"));
    setWindowTitle(QStringLiteral("用户权限"));
    Label1 = ui::newLabel(this, "Label1", QStringLiteral("用户："));
    Label2 = ui::newLabel(this, "Label2", QStringLiteral("级别："));
    List1 = ui::named(new QListWidget(this), "List1");
    List1->setItemDelegate(new UserEntryDelegate(List1));
    List2 = ui::named(new QListWidget(this), "List2");
    // At most one role entry can be selected, and Save reads its row as the position to apply.
    List2->setSelectionMode(QAbstractItemView::SingleSelection);
    cmdadd = ui::newButton(this, "cmdadd", QStringLiteral("添加用户(&A)"));
    cmdUpd = ui::newButton(this, "cmdUpd", QStringLiteral("修改用户(&U)"));
    cmdDel = ui::newButton(this, "cmdDel", QStringLiteral("删除用户(&D)"));
    cmdSave = ui::newButton(this, "cmdSave", QStringLiteral("保存级别(&S)"));
    cmdExit = ui::newButton(this, "cmdExit", QStringLiteral("退出(&X)"));

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(List1, 1, 0);
    grid->addWidget(List2, 1, 1);
    grid->setColumnStretch(0, 4);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {cmdadd, cmdUpd, cmdDel, cmdSave})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    resize(720, 380);

    // currentRowChanged fires for keyboard moves as well as clicks, so the role list follows the
    // current user either way.
    connect(List1, &QListWidget::currentRowChanged, this, &FrmUserRight::List1_Click);
    connect(cmdSave, &QPushButton::clicked, this, &FrmUserRight::cmdSave_Click);
    connect(cmdDel, &QPushButton::clicked, this, &FrmUserRight::cmdDel_Click);
    connect(cmdUpd, &QPushButton::clicked, this, &FrmUserRight::cmdUpd_Click);
    connect(cmdadd, &QPushButton::clicked, this, &FrmUserRight::cmdadd_Click);
    connect(cmdExit, &QPushButton::clicked, this, &FrmUserRight::cmdExit_Click);
}

// When the role may not manage users, this closes the window and returns false, and the loader
// then hands back no window. Managers keep Add and Save; Delete and Update are hidden for anyone
// who cannot administer users.
bool FrmUserRight::Form_Load() {
    const core::Role role = m_session.role();
    // Only Admins and Managers manage users, whatever way the window was reached.
    if (!core::canManageUsers(role)) {
        close();
        return false;
    }
    FillUserLists();
    ui::captionsFollowLanguage(m_session, this);
    if (!core::canAdministerUsers(role)) {
        cmdDel->hide();
        cmdUpd->hide();
    }
    ui::placeWorkWindow(this);
    return true;
}

void FrmUserRight::ShowError(const QString& text) {
    ui::msgBox(this, text, windowTitle(), ui::MsgIcon::Critical);
}

// Rebuilds both lists from a fresh query. List1's rows follow the recordset's row order. List2
// gets the role entries, and their row numbers are the positions that cmdSave_Click applies.
void FrmUserRight::FillUserLists() {
    List1->clear();
    List2->clear();
    m_users = data::Recordset();
    m_users = userList(m_session.db());
    // Until the function returns, the blocker keeps currentRowChanged from reaching List1_Click
    // while rows are added and the current row is reset.
    const QSignalBlocker quiet(List1);
    for (int row = 0; row < m_users.recordCount(); ++row) {
        m_users.moveTo(row);
        List1->addItem(userListEntry(m_users.text(QStringLiteral("user_name")),
                                     m_users.text(QStringLiteral("user_id"))));
    }
    // No user is selected after a refill, so Delete and Update return at once until one is picked.
    List1->setCurrentRow(-1);
    List2->addItems(roleEntries());
}

// An item that is current but no longer selected counts as no selection.
QString FrmUserRight::selectedUserId() const {
    const QListWidgetItem* item = List1->currentItem();
    return item && item->isSelected() ? userIdFromEntry(item->text()) : QString();
}

// The role selection is cleared first. A user whose status and role map to no entry (roleEntryFor
// below zero) then shows no role, not the previous user's.
void FrmUserRight::List1_Click() {
    List2->clearSelection();
    const QListWidgetItem* item = List1->currentItem();
    if (!item)
        return;
    m_users.setFilter(
        data::Filter::equals(QStringLiteral("user_id"), userIdFromEntry(item->text())));
    if (m_users.recordCount() != 1)
        return;
    m_users.moveFirst();
    const int entry = roleEntryFor(m_users.field(QStringLiteral("status")),
                                   m_users.field(QStringLiteral("role")));
    if (entry >= 0)
        List2->setCurrentRow(entry);
}

// Rows 0 and 1 of List2 are refused with message 301 unless mayGrantAdminOrManager accepts the
// viewer's role.
void FrmUserRight::cmdSave_Click() {
    core::Session& s = m_session;
    const QListWidgetItem* roleItem = List2->currentItem();
    if (!roleItem || !roleItem->isSelected())
        return;
    const int position = List2->row(roleItem);
    if (!core::mayGrantAdminOrManager(s.role()) && position <= 1) {
        ui::ShowMsgById(m_session, this, 301, ui::MsgIcon::Exclamation);
        return;
    }
    const QString userId = selectedUserId();
    m_users.setFilter(data::Filter::equals(QStringLiteral("user_id"), userId));
    // Starting at Gone means two cases end in the plain error box without touching the database:
    // no selected user, or a user not found exactly once in m_users.
    UserSaveOutcome outcome = UserSaveOutcome::Gone;
    if (!userId.isEmpty() && m_users.recordCount() == 1) {
        try {
            outcome = applyRoleEntry(m_session.db(), userId, position);
        } catch (const data::DbError&) {
            // The window's rule: a failed role update shows nothing and leaves the lists alone.
            return;
        }
    }
    if (outcome == UserSaveOutcome::NotAllowed) {
        ui::ShowMsgById(m_session, this, kRefusedByServer, ui::MsgIcon::Exclamation);
        return;
    }
    if (outcome != UserSaveOutcome::Saved) {
        ShowError(QStringLiteral("error！"));
        return;
    }
    ui::msgBox(this, ui::msgText(m_session, 292), kUserRightTitle, ui::MsgIcon::Information);
    // The refill clears both selections, so the next Save needs both the user and the role picked
    // again.
    FillUserLists();
}

void FrmUserRight::cmdDel_Click() {
    // The role is checked here as well as by the hidden button, so a call without Admin rights
    // does nothing.
    if (!core::canAdministerUsers(m_session.role()))
        return;
    const QString userId = selectedUserId();
    if (userId.isEmpty())
        return;
    const UserSaveOutcome outcome = deleteUser(m_session.db(), userId);
    if (outcome == UserSaveOutcome::NotAllowed)
        ui::ShowMsgById(m_session, this, kRefusedByServer, ui::MsgIcon::Exclamation);
    else if (outcome != UserSaveOutcome::Saved)
        ShowError(QStringLiteral("error！"));
    else
        ui::msgBox(this, ui::msgText(m_session, 292), kUserRightTitle, ui::MsgIcon::Information);
    // The lists are refilled whatever the outcome, so the selection is gone even after a refusal.
    FillUserLists();
}

// If an edit-user window is already open for a different id (compared exactly, case included), it
// is reopened with this request. If it shows this same user, or none is open, the request goes to
// workWindows().open.
void FrmUserRight::cmdUpd_Click() {
    const QString userId = selectedUserId();
    if (!core::canAdministerUsers(m_session.role()) || userId.isEmpty())
        return;
    const ui::WindowRequest request(QStringLiteral("FrmChgPwd"), userId);
    // An edit window still open for another user would save into that user.
    auto* open = qobject_cast<FrmChgPwd*>(ui::findWorkWindow(request.kind));
    if (open && open->editedUserId() != userId)
        ui::reopenWorkWindow(request);
    else
        ui::workWindows().open(request);
}

void FrmUserRight::cmdadd_Click() {
    ui::openWorkWindow(QStringLiteral("frmAddUser"));
}

void FrmUserRight::cmdExit_Click() {
    close();
}

} // namespace users
