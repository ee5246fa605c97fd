/*
 * Tests of user administration against the test database: the rights window's user list and role
 * entries, the add and change forms' ordered input checks and saves, the time-limit command and
 * the server routines that refuse changes a role may not make. The fixture adds six users of
 * different roles and statuses, then signs in as admin. Tests open windows through the work-window
 * registry, press their buttons directly and read results from the DialogRecorder's logged
 * messages and from adminSql queries. Scripted dialog answers are queued before the action that
 * asks for them.
 */
#include "TestSupport.h"
#include "data/DbError.h"
#include "ui/Widgets.h"

#include "MdiFrmMain.h"
#include "base/IniFile.h"
#include "session/Session.h"
#include "ui/WorkWindows.h"

#include "session/SharedRoutines.h"
#include "ui/Texts.h"
#include "users/FrmChgPwd.h"
#include "users/FrmUserRight.h"
#include "users/TimeLimit.h"
#include "users/UserRules.h"
#include "users/frmAddUser.h"
#include <QMdiArea>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace testsupport;

namespace {

// Runs `action` from the event loop, as a command the user chose runs: what escapes it reaches
// the application's guard.
void fromEventLoop(const std::function<void()>& action) {
    // The flag is captured by reference; this is valid because qWaitFor spins the event loop until
    // the action has run or the wait times out.
    bool ran = false;
    QTimer::singleShot(0, [&] {
        ran = true;
        action();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }));
}

class UsersTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The rows cover three roles, a user without a role and an inactive user ('N'), all filed
        // by admin.
        adminSql(QStringLiteral(
            "INSERT INTO tb_user (user_id, user_name, user_desc, pwd, status, filler, role) VALUES"
            " ('chenjie', '陈杰', '仓库主管', NULL, 'Y', 'admin', 2),"
            " ('wangfang', '王芳', '仓库主管', NULL, 'Y', 'admin', 2),"
            " ('liqiang', '李强', '保管员', NULL, 'Y', 'admin', 3),"
            " ('zhaomin', '赵敏', '财务', NULL, 'Y', 'admin', 4),"
            " ('norole', '无角色', NULL, NULL, 'Y', 'admin', NULL),"
            " ('gone', '已停用', NULL, NULL, 'N', 'admin', 3)"));
        // The user windows work through the server's routines, which hold the caller to his role.
        signInOwnAccount(QStringLiteral("admin"));
    }

    void TearDown() override {
        // Windows close before the base teardown, while the fixture's session still backs them.
        testsupport::closeAllWindows();
        DbTest::TearDown();
    }

    template <typename Window> Window* open(const char* name) {
        // Destroys windows whose deletion is pending from earlier steps before the next one opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Gives null when the window did not open or is of another class.
        return qobject_cast<Window*>(ui::openWorkWindow(QString::fromLatin1(name)));
    }

    static QStringList listedIds(const users::FrmUserRight* window) {
        QStringList ids;
        for (int row = 0; row < window->List1->count(); ++row)
            ids << window->List1->item(row)
                       ->text()
                       .section(QStringLiteral("login_id="), 1)
                       .trimmed();
        return ids;
    }

    static void selectUser(users::FrmUserRight* window, const QString& userId) {
        const int row = static_cast<int>(listedIds(window).indexOf(userId));
        // A failed ASSERT here leaves only this helper; the calling test keeps running.
        ASSERT_GE(row, 0) << userId.toStdString();
        window->List1->setCurrentRow(row);
    }

    static int shownRole(const users::FrmUserRight* window) {
        const QListWidgetItem* item = window->List2->currentItem();
        // -1 when List2 has no current item or that item is not selected.
        return item && item->isSelected() ? window->List2->row(item) : -1;
    }

    // "role status" of a user as the database holds it.
    static QString roleAndStatus(const QString& userId) {
        // The role reads 'NULL' when unset; for example "3 Y" is role 3, active.
        return adminSql(
            QStringLiteral(
                "SELECT concat(ifnull(role,'NULL'),' ',status) FROM tb_user WHERE user_id='%1'")
                .arg(userId));
    }

    static void fill(users::UserForm* form, const QStringList& values) {
        QLineEdit* boxes[] = {form->txtLoginId, form->txtUserName, form->txtUserDesc, form->txtPwd1,
                              form->txtpwd2};
        // QStringList::value fills the boxes past the end of `values` with empty strings.
        for (int i = 0; i < 5; ++i)
            boxes[i]->setText(values.value(i));
    }
};

TEST_F(UsersTest, ManagerSeesAndGrantsOnlyRolesBelowHis) {
    // Signed in as a Manager (role 2).
    signInOwnAccount(QStringLiteral("chenjie"));
    auto* rights = open<users::FrmUserRight>("FrmUserRight");
    ASSERT_NE(rights, nullptr);
    QStringList ids = listedIds(rights);
    ids.sort();
    EXPECT_EQ(ids.join(u','), QStringLiteral("dkitmuzxw,gone,liqiang,zhaomin"))
        << "no Admin, Manager or roleless user";
    // A Manager gets neither the delete nor the change button.
    EXPECT_TRUE(rights->cmdDel->isHidden());
    EXPECT_TRUE(rights->cmdUpd->isHidden());

    selectUser(rights, QStringLiteral("liqiang"));
    // Entries 0 and 1 are the ones the next test shows for admin and a role-2 user: both refused,
    // with the stored role unchanged.
    for (int refused : {0, 1}) {
        dialogs.clear();
        rights->List2->setCurrentRow(refused);
        rights->cmdSave->click();
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 301));
        EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Exclamation);
        EXPECT_EQ(roleAndStatus(QStringLiteral("liqiang")), QStringLiteral("3 Y"));
    }

    dialogs.clear();
    // Entry 3 is the one shown for a role-4 user, so saving it stores role 4 and keeps the user
    // active.
    rights->List2->setCurrentRow(3);
    rights->cmdSave->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("用户级别设置成功！"));
    EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 292));
    EXPECT_EQ(roleAndStatus(QStringLiteral("liqiang")), QStringLiteral("4 Y"));

    // Promoted elsewhere after the list was filled: out of the Manager's reach.
    selectUser(rights, QStringLiteral("zhaomin"));
    // The database changes after the selection, so the window still holds the old role.
    adminSql(QStringLiteral("UPDATE tb_user SET role=2 WHERE user_id='zhaomin'"));
    dialogs.clear();
    rights->List2->setCurrentRow(4);
    rights->cmdSave->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("error！"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);
    EXPECT_EQ(roleAndStatus(QStringLiteral("zhaomin")), QStringLiteral("2 Y"));
}

TEST_F(UsersTest, InvalidKeepsTheRoleAndANewRoleReactivates) {
    auto* rights = open<users::FrmUserRight>("FrmUserRight");
    ASSERT_NE(rights, nullptr);
    // Eight rows: the six added plus the users already in the table.
    EXPECT_EQ(listedIds(rights).size(), 8) << "an Admin sees everybody";
    EXPECT_FALSE(rights->cmdDel->isHidden());
    // Active users show entry role minus one; the roleless user shows entry 2, like role 3; an
    // inactive user shows entry 4.
    const std::pair<const char*, int> shown[] = {{"admin", 0},   {"chenjie", 1}, {"liqiang", 2},
                                                 {"zhaomin", 3}, {"norole", 2},  {"gone", 4}};
    for (const auto& [id, entry] : shown) {
        selectUser(rights, QString::fromLatin1(id));
        EXPECT_EQ(shownRole(rights), entry) << id;
    }
    EXPECT_EQ(roleAndStatus(QStringLiteral("norole")), QStringLiteral("NULL Y"))
        << "looking writes nothing";

    selectUser(rights, QStringLiteral("liqiang"));
    // Entry 4 deactivates the user and keeps the role: "3 N".
    rights->List2->setCurrentRow(4);
    rights->cmdSave->click();
    EXPECT_EQ(roleAndStatus(QStringLiteral("liqiang")), QStringLiteral("3 N"));
    // Selecting again reads the stored state back.
    selectUser(rights, QStringLiteral("liqiang"));
    EXPECT_EQ(shownRole(rights), 4);

    // Choosing a role again turns the user active: "4 Y".
    rights->List2->setCurrentRow(3);
    rights->cmdSave->click();
    EXPECT_EQ(roleAndStatus(QStringLiteral("liqiang")), QStringLiteral("4 Y"));
    // No clear between the saves, so both success messages are still in the log.
    EXPECT_EQ(dialogs.messages.size(), 2);
}

TEST_F(UsersTest, AFailedRoleUpdateShowsNothingAndKeepsTheLists) {
    auto* rights = open<users::FrmUserRight>("FrmUserRight");
    ASSERT_NE(rights, nullptr);
    // The trigger makes every update of tb_user fail on the server.
    adminSql(QStringLiteral("CREATE TRIGGER fixed_roles BEFORE UPDATE ON tb_user FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='角色已锁定'"));
    selectUser(rights, QStringLiteral("liqiang"));
    rights->List2->setCurrentRow(3);
    // Run from the event loop, so the database error reaches the guard and not this test.
    fromEventLoop([&] { rights->cmdSave->click(); });
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(roleAndStatus(QStringLiteral("liqiang")), QStringLiteral("3 Y"));
    EXPECT_EQ(rights->selectedUserId(), QStringLiteral("liqiang")) << "the lists were not refilled";
}

TEST_F(UsersTest, AdminDeletesAndAFailedDeleteIsReportedNotPraised) {
    auto* rights = open<users::FrmUserRight>("FrmUserRight");
    ASSERT_NE(rights, nullptr);
    // The trigger blocks every delete, so the first delete fails with its message.
    adminSql(QStringLiteral("CREATE TRIGGER keep_users BEFORE DELETE ON tb_user FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='用户仍被引用，不能删除'"));
    selectUser(rights, QStringLiteral("zhaomin"));
    // Run from the event loop like the failed update; this failure is shown through the dialogs as
    // a Critical message.
    fromEventLoop([&] { rights->cmdDel->click(); });
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("用户仍被引用，不能删除")));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("KorvaneV5.0 Client"));
    EXPECT_EQ(roleAndStatus(QStringLiteral("zhaomin")), QStringLiteral("4 Y"));

    // With the trigger dropped, the same delete succeeds and the list drops the user.
    adminSql(QStringLiteral("DROP TRIGGER keep_users"));
    dialogs.clear();
    selectUser(rights, QStringLiteral("zhaomin"));
    rights->cmdDel->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("用户级别设置成功！"));
    EXPECT_EQ(adminSql(QStringLiteral("SELECT count(*) FROM tb_user WHERE user_id='zhaomin'")),
              QStringLiteral("0"));
    EXPECT_FALSE(listedIds(rights).contains(QStringLiteral("zhaomin")));
}

TEST_F(UsersTest, OnlyAdminsAndManagersReachTheRightsWindow) {
    signInOwnAccount(QStringLiteral("liqiang"));
    // A role-3 user gets no window at all.
    EXPECT_EQ(ui::openWorkWindow(QStringLiteral("FrmUserRight")), nullptr);
    signInOwnAccount(QStringLiteral("admin"));
    auto* rights = open<users::FrmUserRight>("FrmUserRight");
    ASSERT_NE(rights, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(rights->parentWidget());
    ASSERT_NE(frame, nullptr);
    // The MDI frame's position is checked in twips converted by ui::twips.
    EXPECT_EQ(frame->pos(), QPoint(ui::twips(1000), ui::twips(600))) << "placed as it loaded";
}

TEST_F(UsersTest, InputChecksRunInOrderWithTheirMessages) {
    struct Case {
        QStringList boxes; // login id, name, description, password, again
        int addMessage;
        int changeMessage; // 0: the change window has no such check
    };
    // The order of the checks shows in the expected numbers: a blank name with mismatched
    // passwords gives 283 in both windows, while a good name with mismatched passwords gives 302
    // when adding and 307 when changing.
    const Case cases[] = {
        {{"a'b", "名", "", "abc", "abc"}, 302, 302},
        {{"a,b", "名", "", "abc", "abc"}, 302, 302},
        {{"newbie", "x'y", "", "abc", "abc"}, 303, 303},
        {{"newbie", "x,y", "d'e", "abc", "abc"}, 303, 303},
        {{"newbie", "   ", "", "ab", "xy"}, 283, 283},
        {{"newbie", "新人", "", "abc", "abd"}, 302, 307},
        {{"newbie", "新人", "", "   ", "   "}, 304, 304},
        {{"newbie", "新人", "", " ab ", " ab "}, 305, 305},
        {{"Chenjie", "新人", "", "abc", "abc"}, 306, 0},
        // A login must find one user: no id equal to another's name, no name equal to another's
        // id or name (letter case aside).
        {{"陈杰", "新人", "", "abc", "abc"}, 9221, 9221},
        {{"newbie", "chenjie", "", "abc", "abc"}, 9222, 9222},
        {{"newbie", "王芳", "", "abc", "abc"}, 9222, 9222},
        {{"newbie", "LiQiang", "", "abc", "abc"}, 9222, 9222},
        {{"newbie", "已停用", "", "abc", "abc"}, 9222, 9222},
    };
    // Each case opens a fresh form and runs once for adding and once for changing, skipping the
    // checks the change window lacks.
    for (bool adding : {true, false}) {
        for (const Case& c : cases) {
            const int expected = adding ? c.addMessage : c.changeMessage;
            if (expected == 0)
                continue;
            users::UserForm* form =
                adding ? static_cast<users::UserForm*>(open<users::frmAddUser>("frmAddUser"))
                       : open<users::FrmChgPwd>("FrmChgPwd");
            ASSERT_NE(form, nullptr);
            fill(form, c.boxes);
            dialogs.clear();
            form->cmdSave->click();
            ASSERT_EQ(dialogs.messages.size(), 1) << c.boxes.join(u'|').toStdString();
            EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, expected))
                << c.boxes.join(u'|').toStdString();
            EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Exclamation);
            // The message box carries the window's own title.
            EXPECT_EQ(dialogs.messages[0].title, form->windowTitle());
            EXPECT_FALSE(form->isHidden()) << "the window stays open";
        }
    }
    // No case stored anything: still eight users, and the admin row, which the change window works
    // on, is untouched.
    EXPECT_EQ(adminSql(QStringLiteral("SELECT count(*) FROM tb_user")), QStringLiteral("8"));
    EXPECT_EQ(
        adminSql(QStringLiteral(
            "SELECT concat(user_name,'|',ifnull(pwd,'NULL')) FROM tb_user WHERE user_id='admin'")),
        QStringLiteral("系统管理员|NULL"));
}

TEST_F(UsersTest, EnterMovesThroughTheBoxes) {
    // Built directly rather than through the registry, so Form_Load is called by hand.
    users::frmAddUser form(session);
    form.Form_Load();
    form.show();
    // Focus is only tracked in an active window, which the offscreen platform does not give by
    // itself.
    QApplication::setActiveWindow(&form);
    form.txtLoginId->setFocus();
    QLineEdit* order[] = {form.txtLoginId, form.txtUserName, form.txtUserDesc, form.txtPwd1,
                          form.txtpwd2};
    // Four presses move focus from the first box to the fifth.
    for (int i = 0; i + 1 < 5; ++i) {
        ASSERT_TRUE(order[i]->hasFocus()) << i;
        QTest::keyClick(order[i], Qt::Key_Return);
        EXPECT_TRUE(order[i + 1]->hasFocus()) << i;
    }
    EXPECT_TRUE(dialogs.messages.isEmpty()) << "Enter does not save";
}

TEST_F(UsersTest, QuotesAndCommasInTheDescriptionAreMendedOnePressAtATime) {
    const struct {
        const char* typed;
        int presses;
        const char* stored;
    } cases[] = {{"it's", 2, "it|s"}, {"a,b", 2, "a，b"}, {"it's, ok", 3, "it|s， ok"}};
    int n = 0;
    for (const auto& c : cases) {
        auto* form = open<users::frmAddUser>("frmAddUser");
        ASSERT_NE(form, nullptr);
        const QString id = QStringLiteral("desc%1").arg(++n);
        // Each user a name of his own: a shared name would be refused.
        fill(form, {id, QStringLiteral("描述") + id, QString::fromUtf8(c.typed),
                    QStringLiteral("abc"), QStringLiteral("abc")});
        dialogs.clear();
        // Presses that still mend something store nothing and show nothing.
        for (int press = 1; press < c.presses; ++press) {
            form->cmdSave->click();
            EXPECT_TRUE(dialogs.messages.isEmpty()) << "mended without a message";
            EXPECT_EQ(
                adminSql(QStringLiteral("SELECT count(*) FROM tb_user WHERE user_id='%1'").arg(id)),
                QStringLiteral("0"));
        }
        form->cmdSave->click();
        EXPECT_EQ(
            adminSql(QStringLiteral("SELECT user_desc FROM tb_user WHERE user_id='%1'").arg(id)),
            QString::fromUtf8(c.stored));
    }
}

TEST_F(UsersTest, ANewUserHasNoRoleAnAccountOfHisOwnAndAppearsInTheList) {
    auto* rights = open<users::FrmUserRight>("FrmUserRight");
    ASSERT_NE(rights, nullptr);
    // The rights window's add button opens the add form, which is then found through the registry.
    rights->cmdadd->click();
    auto* form = qobject_cast<users::frmAddUser*>(ui::findWorkWindow(QStringLiteral("frmAddUser")));
    ASSERT_NE(form, nullptr);
    // Every value is padded with spaces; the stored row shows them trimmed.
    fill(form, {QStringLiteral(" sunli "), QStringLiteral(" 孙丽 "), QStringLiteral(" 新保管员 "),
                QStringLiteral(" Secret1 "), QStringLiteral(" Secret1 ")});
    form->cmdSave->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("添加用户成功！"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Information);

    EXPECT_EQ(
        adminSql(QStringLiteral(
            "SELECT concat(user_name,'|',user_desc,'|',status,'|',filler,'|',ifnull(role,'NULL')) "
            "FROM tb_user WHERE user_id='sunli'")),
        QStringLiteral("孙丽|新保管员|Y|admin|NULL"));
    EXPECT_EQ(
        adminSql(QStringLiteral("SELECT ifnull(pwd,'NULL') FROM tb_user WHERE user_id='sunli'")),
        QStringLiteral("NULL"))
        << "no password material in the table";
    // The account accepts the password in another letter case and with the spaces, and refuses a
    // different one.
    EXPECT_TRUE(accountTakes(QStringLiteral("sunli"), QStringLiteral(" SECRET1 ")));
    EXPECT_FALSE(accountTakes(QStringLiteral("sunli"), QStringLiteral("secret2")));

    // Three rounds of deferred deletes and posted events let the add form close, its frame go and
    // the rights window pick up the new user.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_EQ(ui::findWorkWindow(QStringLiteral("frmAddUser")), nullptr);
    // Only the rights window's frame is left in the MDI area.
    EXPECT_EQ(shell::mainWindow(session)->mdiArea()->subWindowList().size(), 1)
        << "no empty frame left behind";
    auto* reopened =
        qobject_cast<users::FrmUserRight*>(ui::findWorkWindow(QStringLiteral("FrmUserRight")));
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(listedIds(reopened).contains(QStringLiteral("sunli")));
}

TEST_F(UsersTest, ChangingAUserNeedsThePasswordTypedAgainAndGivesItToHisAccount) {
    auto* rights = open<users::FrmUserRight>("FrmUserRight");
    ASSERT_NE(rights, nullptr);
    // The inactive user is selected, so the change form opens for him.
    selectUser(rights, QStringLiteral("gone"));
    rights->cmdUpd->click();
    auto* form = qobject_cast<users::FrmChgPwd*>(ui::findWorkWindow(QStringLiteral("FrmChgPwd")));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->txtLoginId->text(), QStringLiteral("gone"));
    EXPECT_EQ(form->txtUserName->text(), QStringLiteral("已停用"));
    EXPECT_TRUE(form->txtPwd1->text().isEmpty());
    EXPECT_TRUE(form->txtpwd2->text().isEmpty());
    EXPECT_EQ(form->Label4->text(), QStringLiteral("新密码：")) << "captions from the text table";

    // Empty passwords give 304, as the all-spaces case above does.
    form->cmdSave->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 304));

    dialogs.clear();
    form->txtLoginId->setText(QStringLiteral("back"));
    form->txtUserName->setText(QStringLiteral("回来了"));
    form->txtPwd1->setText(QStringLiteral("New-Pass"));
    form->txtpwd2->setText(QStringLiteral("New-Pass"));
    form->cmdSave->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("密码修改成功！"));
    EXPECT_EQ(adminSql(QStringLiteral(
                  "SELECT concat(user_name,'|',status) FROM tb_user WHERE user_id='back'")),
              QStringLiteral("回来了|Y"))
        << "renamed and active again";
    // The account takes the new password in lower case.
    EXPECT_TRUE(accountTakes(QStringLiteral("back"), QStringLiteral("new-pass")));
    // Editing someone else leaves the signed-in user as he was.
    EXPECT_EQ(session.userId(), QStringLiteral("admin"));
}

TEST_F(UsersTest, EverybodyButAnAdminEditsHimselfAndADuplicateIdIsRefused) {
    // Signed in as a Normal user (role 3).
    signInOwnAccount(QStringLiteral("liqiang"));
    // Asked for another user: only an Admin gets him.
    auto* form = qobject_cast<users::FrmChgPwd*>(ui::openPasswordChange(QStringLiteral("admin")));
    ASSERT_NE(form, nullptr);
    // He asked for admin and got his own account.
    EXPECT_EQ(form->txtLoginId->text(), QStringLiteral("liqiang"));

    // The new id is another user's id, so 306 is expected.
    fill(form, {QStringLiteral("chenjie"), QStringLiteral("李强"), QString(), QStringLiteral("abc"),
                QStringLiteral("abc")});
    form->cmdSave->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 306))
        << "the language's text, not the driver's";
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Exclamation);
    EXPECT_FALSE(form->isHidden()) << "the window stays open";

    // Renaming himself: later postings carry the new id.
    dialogs.clear();
    // A free id is saved, and the session follows the rename.
    form->txtLoginId->setText(QStringLiteral("liqiang2"));
    form->cmdSave->click();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("密码修改成功！"));
    EXPECT_EQ(session.userId(), QStringLiteral("liqiang2"));
}

TEST_F(UsersTest, ALoginIdInTheLedgerIsKeptAndARenameReachesStatusBarAndConfig) {
    // One clerk is referenced in tb_store, the other in tb_store_old.
    adminSql(QStringLiteral(
        "INSERT INTO tb_store (part_no, actions, min_qty, balance, isbalance, staff) VALUES "
        "('P1', 1, 1, 1, 'Y', 'liqiang');"
        "INSERT INTO tb_store_old (id, part_no, staff) VALUES (1, 'P2', 'wangfang')"));
    const auto saveAs = [&](const QString& editedId, const QString& newId) {
        // Destroys the previous form's pending deletion before opening the next, so each call
        // starts fresh.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* form = qobject_cast<users::FrmChgPwd*>(ui::openPasswordChange(editedId));
        EXPECT_NE(form, nullptr);
        if (!form)
            return;
        form->txtLoginId->setText(newId);
        form->txtPwd1->setText(QStringLiteral("abc"));
        form->txtpwd2->setText(QStringLiteral("abc"));
        dialogs.clear();
        form->cmdSave->click();
    };
    for (const char* clerk : {"liqiang", "wangfang"}) { // in the ledger, in its archive
        const QString id = QString::fromLatin1(clerk);
        saveAs(id, id + QStringLiteral("2"));
        // A clerk the ledger or its archive refers to keeps his id: message 9223, and the old row
        // remains.
        ASSERT_EQ(dialogs.messages.size(), 1) << clerk;
        EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 9223));
        EXPECT_EQ(
            adminSql(QStringLiteral("SELECT count(*) FROM tb_user WHERE user_id='%1'").arg(id)),
            QStringLiteral("1"));
        closeAllWindows();
    }
    // Only the letter case changed: the ledger still finds the clerk.
    saveAs(QStringLiteral("liqiang"), QStringLiteral("LiQiang"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("密码修改成功！"));
    closeAllWindows();

    // The logged-in Admin renames himself: the status bar and the next start follow.
    shell::MdiFrmMain* main = shell::mainWindow(session);
    // Loads the main window so its status bar shows the current user.
    main->MDIForm_Load();
    saveAs(QStringLiteral("admin"), QStringLiteral("chief"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("密码修改成功！"));
    EXPECT_EQ(session.userId(), QStringLiteral("chief"));
    EXPECT_EQ(main->panelText(2), QStringLiteral("当前用户：chief"));
    // The configuration's lastUser follows the signed-in user's rename.
    EXPECT_EQ(core::ReadIniValue(QStringLiteral("LoginInfo"), QStringLiteral("lastUser"),
                                 session.workstation.configPath),
              QStringLiteral("chief"));

    // Another user's rename leaves both alone.
    saveAs(QStringLiteral("zhaomin"), QStringLiteral("zhaomin2"));
    EXPECT_EQ(adminSql(QStringLiteral("SELECT count(*) FROM tb_user WHERE user_id='zhaomin2'")),
              QStringLiteral("1"));
    EXPECT_EQ(main->panelText(2), QStringLiteral("当前用户：chief"));
    EXPECT_EQ(core::ReadIniValue(QStringLiteral("LoginInfo"), QStringLiteral("lastUser"),
                                 session.workstation.configPath),
              QStringLiteral("chief"));
}

TEST_F(UsersTest, TimeLimitTakesZeroToThirtyThousandDays) {
    struct Case {
        std::optional<QString> answer;
        const char* message; // null: nothing shown
        int stored;
    };
    // The cases run in order, and any refused answer keeps the previous value: " 12.6 " is trimmed
    // and rounded to 13, and every later case still finds 13.
    const Case cases[] = {
        {QStringLiteral("0"), nullptr, 0},
        {QStringLiteral("30000"), nullptr, 30000},
        {QStringLiteral(" 12.6 "), nullptr, 13},
        {QStringLiteral("30000.5"), "Too large！", 13},
        {QStringLiteral("-1"), "Too Little！", 13},
        {QStringLiteral(""), "", 13},
        {QStringLiteral("abc"), "", 13},
        {std::nullopt, "", 13},
    };
    shell::MdiFrmMain* main = shell::mainWindow(session);
    for (const Case& c : cases) {
        dialogs.clear();
        // The input box offers the current limit as its default text.
        const short before = session.chgErrDays();
        dialogs.answerInput(c.answer);
        // The menu action is triggered the way a clerk picks it.
        testsupport::child<QAction>(*main, "mnuRgTime")->trigger();
        ASSERT_EQ(dialogs.inputs.size(), 1);
        EXPECT_EQ(dialogs.inputs[0].prompt,
                  ui::msgText(session, 474) + QLatin1Char('\n') + ui::msgText(session, 475));
        EXPECT_EQ(dialogs.inputs[0].defaultText, QString::number(before));
        const QString label = c.answer.value_or(QStringLiteral("(cancel)"));
        // The value is stored on role 3 and mirrored in the session.
        EXPECT_EQ(
            adminSql(QStringLiteral("SELECT chgErrDays FROM tb_role WHERE role_id=3")).toInt(),
            c.stored)
            << label.toStdString();
        EXPECT_EQ(session.chgErrDays(), c.stored) << label.toStdString();
        // Null means success; "" means a silent refusal; any other text is a Critical error.
        if (!c.message) {
            ASSERT_EQ(dialogs.messages.size(), 1) << label.toStdString();
            EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("改错时限修改成功！"));
        } else if (*c.message == 0) {
            EXPECT_TRUE(dialogs.messages.isEmpty()) << label.toStdString();
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1) << label.toStdString();
            EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);
        }
    }
}

TEST_F(UsersTest, AFailedTimeLimitUpdateIsReportedAndNothingChanges) {
    // Every update of tb_role fails, so the new limit never reaches the table.
    adminSql(QStringLiteral("CREATE TRIGGER fixed_limit BEFORE UPDATE ON tb_role FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='时限已锁定'"));
    dialogs.answerInput(QStringLiteral("7"));
    fromEventLoop([this] { users::changeTimeLimit(session, nullptr); });
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("时限已锁定")));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Critical);
    // The session keeps the limit it had before the failed update.
    EXPECT_EQ(session.chgErrDays(), 3);

    // A Normal user never gets the question.
    dialogs.clear();
    signInOwnAccount(QStringLiteral("liqiang"));
    // Called directly, since the command itself turns a role-3 user away without asking.
    users::changeTimeLimit(session, nullptr);
    EXPECT_TRUE(dialogs.inputs.isEmpty());
}

// The Manager's menu offers the time limit, and his own account may save it.
TEST_F(UsersTest, AManagerSetsTheTimeLimit) {
    // A session for role 2, the Manager, under the id "boss".
    actAs(QStringLiteral("boss"), 2);
    dialogs.answerInput(QStringLiteral("9"));
    fromEventLoop([this] { users::changeTimeLimit(session, nullptr); });
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("改错时限修改成功！"));
    // The Manager's answer is stored on role 3.
    EXPECT_EQ(adminSql(QStringLiteral("SELECT chgErrDays FROM tb_role WHERE role_id=3")).toInt(),
              9);
}

} // namespace

// The window checks before the save, but another administrator (on another node, say) may save
// a clashing user in between: the save checks again under the users' lock and stores nothing.
TEST_F(UsersTest, ASaveChecksAgainUnderTheLockWhatTheWindowCheckedBefore) {
    using users::UserSaveOutcome;
    struct Case {
        const char* userId;
        const char* userName;
        UserSaveOutcome outcome;
    };
    // The routines run directly, skipping the window's checks; the id test ignores letter case, so
    // "CHENJIE" is taken.
    const Case adds[] = {
        {"CHENJIE", "新人", UserSaveOutcome::IdTaken},
        {"陈杰", "新人", UserSaveOutcome::IdIsOthersName},
        {"newbie", "liqiang", UserSaveOutcome::NameIsOthersIdOrName},
        {"newbie", "王芳", UserSaveOutcome::NameIsOthersIdOrName},
        {"newbie", "新人", UserSaveOutcome::Saved},
    };
    for (const Case& c : adds) {
        SCOPED_TRACE(c.userId);
        EXPECT_EQ(users::insertUser(session.db(), QString::fromUtf8(c.userId),
                                    QString::fromUtf8(c.userName), QString(),
                                    QStringLiteral("abc")),
                  c.outcome);
    }
    // Only the last case stored a user, although three cases used this name.
    EXPECT_EQ(adminSql(QStringLiteral("SELECT count(*) FROM tb_user WHERE user_name='新人'")),
              QStringLiteral("1"));

    // A change of liqiang's name to another user's id is refused the same way.
    EXPECT_EQ(users::saveUserChanges(session.db(), QStringLiteral("liqiang"),
                                     QStringLiteral("liqiang"), QStringLiteral("newbie"), QString(),
                                     QStringLiteral("abc")),
              UserSaveOutcome::NameIsOthersIdOrName);
    EXPECT_EQ(adminSql(QStringLiteral("SELECT user_name FROM tb_user WHERE user_id='liqiang'")),
              QStringLiteral("李强"));
}

// The menus hide what a role may not do; the server refuses it too, whoever asks.
TEST_F(UsersTest, TheServerRefusesUserChangesTheRoleMayNotMake) {
    using users::UserSaveOutcome;
    // Snapshot of every user's role and status, compared at the end.
    const QString before = adminSql(QStringLiteral(
        "SELECT group_concat(user_id,ifnull(role,'-'),status ORDER BY user_id) FROM tb_user"));
    signInOwnAccount(QStringLiteral("liqiang")); // Normal
    // A Normal user is refused every routine.
    EXPECT_EQ(users::insertUser(session.db(), QStringLiteral("x1"), QStringLiteral("x1"), QString(),
                                QStringLiteral("abc")),
              UserSaveOutcome::NotAllowed);
    EXPECT_EQ(users::applyRoleEntry(session.db(), QStringLiteral("liqiang"), 0),
              UserSaveOutcome::NotAllowed);
    EXPECT_EQ(users::saveUserChanges(session.db(), QStringLiteral("admin"), QStringLiteral("admin"),
                                     QStringLiteral("x"), QString(), QStringLiteral("abc")),
              UserSaveOutcome::NotAllowed);
    EXPECT_EQ(users::deleteUser(session.db(), QStringLiteral("zhaomin")),
              UserSaveOutcome::NotAllowed);

    signInOwnAccount(QStringLiteral("chenjie")); // Manager
    EXPECT_EQ(users::applyRoleEntry(session.db(), QStringLiteral("liqiang"), 1),
              UserSaveOutcome::NotAllowed)
        << "a Manager grants no Manager";
    // The other Manager is reported as Gone rather than NotAllowed.
    EXPECT_EQ(users::applyRoleEntry(session.db(), QStringLiteral("wangfang"), 3),
              UserSaveOutcome::Gone)
        << "another Manager is not his to change";
    EXPECT_EQ(users::deleteUser(session.db(), QStringLiteral("zhaomin")),
              UserSaveOutcome::NotAllowed);
    // The table itself is out of reach, and no password material is there to read.
    EXPECT_THROW(session.db().execute(data::Statement(
                     QStringLiteral("update tb_user set role=1 where user_id='chenjie'"))),
                 data::DbError);
    EXPECT_THROW(session.db().query(data::Statement(QStringLiteral("select pwd from tb_user"))),
                 data::DbError);
    // None of the refused calls changed any user.
    EXPECT_EQ(
        adminSql(QStringLiteral(
            "SELECT group_concat(user_id,ifnull(role,'-'),status ORDER BY user_id) FROM tb_user")),
        before);
}
