/*
 * Drives the main window through its menus, toolbar and status bar after a fixture login, checking
 * which commands each role sees, captions and tooltips in three languages, access keys, the
 * language command, the log-out and exit questions, the commands that open work windows, help
 * launching and window tiling. Each test logs in through MainFixture::login, finds actions by
 * object name and reads what the dialogs and launches recorders took in. Answers are queued with
 * dialogs.answer before the action that asks. TearDown closes every window, so each test starts
 * without a main window.
 */
#include "MainFixture.h"
#include "base/Titles.h"

#include "Startup.h"
#include "base/IniFile.h"
#include "base/Passwords.h"
#include "frmLogin.h"
#include "queries/FrmPtSchListMH.h"
#include "ui/Texts.h"
#include "ui/WorkWindows.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <set>

using testsupport::child;
using testsupport::childAt;

using namespace testsupport;

namespace {

using MainWindowTest = MainFixture;

// Searches the whole main window for an action by object name; a missing one is recorded as a
// non-fatal failure naming it, and null is returned.
QAction* item(shell::MdiFrmMain* main, const char* name) {
    auto* action = main->findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
}

// For roles 1 to 4, logs in and compares every listed action with the role's hidden and disabled
// sets; an item in neither must be both visible and enabled, so role 1 must show and enable all of
// them.
TEST_F(MainWindowTest, MenusFollowTheRole) {
    // Every item that some role loses; "Toolbar1_Add" is toolbar button 1.
    const std::vector<const char*> items{
        "mnuSysConfg", "mnuUserRight",     "mnuRgTime",       "mnuExchange",   "mnubar0022",
        "mnuchgPwd",   "mnuMoneyTotalSch", "mnuMoneyListSch", "mnuInfoInput",  "mnuInData",
        "mnuOutData",  "mnuBackData",      "mnuAdjustData",   "Toolbar1_Add",  "mnuInfoSchEditDel",
        "mnuInSch",    "mnuAdjustSch",     "mnuStkStakLeft",  "MnuStkStatnn",  "mnuWarning",
        "mnuLogOut",   "mnuStarExit",      "Toolbar1_Find",   "mnuLedgerCheck"};
    // One role's expectations; both sets are tested with count, so a name absent from both is
    // expected visible and enabled.
    struct Case {
        short role;
        std::set<std::string> hidden;
        std::set<std::string> disabled;
    };
    // For example, role 3 hides seven items and disables only mnuAdjustData, while role 4 hides
    // eight and also disables the input commands and toolbar button 1.
    const Case cases[] = {
        {1, {}, {}},
        {2, {"mnuLedgerCheck"}, {}},
        {3,
         {"mnuUserRight", "mnuRgTime", "mnuExchange", "mnubar0022", "mnuMoneyTotalSch",
          "mnuMoneyListSch", "mnuLedgerCheck"},
         {"mnuAdjustData"}},
        {4,
         {"mnuSysConfg", "mnuUserRight", "mnuRgTime", "mnubar0022", "mnuExchange",
          "mnuMoneyTotalSch", "mnuMoneyListSch", "mnuLedgerCheck"},
         {"Toolbar1_Add", "mnuInfoInput", "mnuInData", "mnuOutData", "mnuBackData",
          "mnuAdjustData"}},
    };
    for (const Case& c : cases) {
        // Each pass logs in again, and the closeAllWindows at the end of the pass removes that
        // main window, so each role gets a window built for it.
        shell::MdiFrmMain* main = login(QStringLiteral("admin"), c.role);
        for (const char* name : items) {
            QAction* action = item(main, name);
            const bool visible = !c.hidden.count(name);
            EXPECT_EQ(action->isVisible(), visible) << "role " << c.role << " " << name;
            // Qt reports a hidden action as disabled too; only shown items are judged.
            if (visible) {
                EXPECT_EQ(action->isEnabled(), !c.disabled.count(name))
                    << "role " << c.role << " " << name;
            }
        }
        // Hidden in every design, whatever the role.
        for (const char* name :
             {"mnuInfoEditDel", "mnuINEditDel", "mnuSafStore", "mnuHelpExp", "mnuBar001"})
            EXPECT_FALSE(item(main, name)->isVisible()) << name;
        // All three languages may be chosen; a workstation without a choice runs in Simplified.
        for (const char* lang : {"mnuLang1", "mnuLang2", "mnuLang3"})
            EXPECT_TRUE(child<QAction>(*main, lang)->isEnabled()) << lang;
        EXPECT_TRUE(child<QAction>(*main, "mnuLang2")->isChecked());
        closeAllWindows();
    }
}

// Checks what login fills in (title, Simplified captions, the three status panels, toolbar
// tooltips and pictures), then that MnuTolbar changes the tooltips and the checked language item
// together.
TEST_F(MainWindowTest, LoadsCaptionsToolTipsAndStatusBar) {
    shell::MdiFrmMain* main = login(QStringLiteral("liqiang"), 3);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("KorvaneV5.0 Client"));
    EXPECT_EQ(child<QAction>(*main, "mnuInData")->text(), QStringLiteral("入库管理(&I)"));
    EXPECT_EQ(child<QAction>(*main, "mnuSysConfg")->text(), QStringLiteral("设置(&S)"));
    EXPECT_EQ(child<QAction>(*main, "mnuLanguage")->text(), QStringLiteral("语言"));
    EXPECT_EQ(main->panelText(1), QStringLiteral("KorvaneV5.0"));
    EXPECT_EQ(main->panelText(2), QStringLiteral("当前用户：liqiang"));
    EXPECT_EQ(main->panelText(3),
              QStringLiteral("登录时间：") + stamp(0, QStringLiteral("yyyy-MM-dd HH:mm")));
    // A language switch later says the same login time in the other language.
    clock->set(clock->now().addSecs(3600));
    child<QAction>(*main, "mnuLang1")->trigger();
    // The clock has moved an hour, yet panel 3 still ends with the stamp at offset 0, so it holds
    // the login time, not the current time.
    EXPECT_TRUE(main->panelText(3).endsWith(stamp(0, QStringLiteral("yyyy-MM-dd HH:mm"))));
    // Switching back to language 2 gives the Simplified tooltips checked next.
    child<QAction>(*main, "mnuLang2")->trigger();
    EXPECT_EQ(main->toolbarButton(1)->toolTip(), QStringLiteral("增加"));
    EXPECT_EQ(main->toolbarButton(3)->toolTip(), QStringLiteral("查询"));
    EXPECT_EQ(main->toolbarButton(4)->toolTip(), QStringLiteral("预警"));
    for (int button : {1, 3, 4})
        EXPECT_FALSE(main->toolbarButton(button)->icon().pixmap(32).isNull())
            << "picture of button " << button;
    // Only the existence of the first picture and the difference between the two are checked, not
    // which one is shown.
    const QImage dim = main->toolbarIcon(61).pixmap(32).toImage();
    const QImage lit = main->toolbarIcon(62).pixmap(32).toImage();
    ASSERT_FALSE(dim.isNull());
    EXPECT_NE(dim, lit) << "the two warning pictures differ";

    // Expected tooltips per language index: 1 is English, 2 and 3 share the add caption but differ
    // in find and warning, and checked is the one language item that must be checked afterwards.
    const struct {
        short lang;
        const char* add;
        const char* find;
        const char* warning;
        QAction* checked;
    } tips[] = {{1, "Add", "Find", "Warning", child<QAction>(*main, "mnuLang1")},
                {2, "增加", "查询", "预警", child<QAction>(*main, "mnuLang2")},
                {3, "增加", "查詢", "預警", child<QAction>(*main, "mnuLang3")}};
    for (const auto& t : tips) {
        // MnuTolbar is called directly, not through the menu, so the check marks must move by this
        // call alone.
        main->MnuTolbar(t.lang);
        EXPECT_EQ(main->toolbarButton(1)->toolTip(), QString::fromUtf8(t.add));
        EXPECT_EQ(main->toolbarButton(3)->toolTip(), QString::fromUtf8(t.find));
        EXPECT_EQ(main->toolbarButton(4)->toolTip(), QString::fromUtf8(t.warning));
        for (QAction* lang : {child<QAction>(*main, "mnuLang1"), child<QAction>(*main, "mnuLang2"),
                              child<QAction>(*main, "mnuLang3")})
            EXPECT_EQ(lang->isChecked(), lang == t.checked) << t.lang;
    }
}

// The access key of a caption: the letter after its single '&' (upper case), or 0.
QChar accessKey(const QString& caption) {
    // Uses the first '&': none, an '&' at the end, or a second '&' anywhere after it gives a null
    // QChar. For example "设置(&S)" gives 'S', while "a&&b" finds another '&' at index 2 and gives
    // null.
    const qsizetype at = caption.indexOf(QLatin1Char('&'));
    if (at < 0 || at + 1 >= caption.size() || caption.indexOf(QLatin1Char('&'), at + 1) >= 0)
        return QChar();
    return caption.at(at + 1).toUpper();
}

// Every caption of a group has its own access key.
void expectOwnAccessKeys(const QStringList& captions, const std::string& group) {
    // Keys are compared upper-cased as UTF-16 units, so "&s" and "&S" clash; a keyless caption
    // fails and also inserts its null key, so a second keyless caption is reported as a repeat
    // too.
    std::set<char16_t> keys;
    for (const QString& caption : captions) {
        const QChar key = accessKey(caption);
        EXPECT_FALSE(key.isNull()) << group << ": " << caption.toStdString() << " has no key";
        EXPECT_TRUE(keys.insert(key.unicode()).second)
            << group << ": " << caption.toStdString() << " repeats a key";
    }
}

// Gathers the menu bar captions as shown and the item names of three top menus, checks the keys of
// what the window shows, then of the raw tb_lang rows in each of the eng, chs and cht columns.
TEST_F(MainWindowTest, PartsStockAndAnalysisMenusHaveTheirOwnAccessKeysInEveryLanguage) {
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    QStringList topCaptions;
    QList<QPair<QString, QStringList>> menus; // menu name, its items' names
    for (QAction* top : main->menuBar()->actions()) {
        topCaptions << top->text();
        // Only these three menus are searched for items; every top menu still adds its caption to
        // the bar check.
        if (!QStringList{"mnuInfoMgr", "SysManager", "MnuStkStat"}.contains(top->objectName()))
            continue;
        QStringList items;
        for (QAction* action : top->menu()->actions()) {
            if (!action->isSeparator())
                items << action->objectName();
        }
        menus.append({top->objectName(), items});
    }
    // Stops if any of the three menus is missing from the bar, since the loops below would then
    // check less.
    ASSERT_EQ(menus.size(), 3);
    expectOwnAccessKeys(topCaptions, "menu bar as shown");
    for (const auto& [menu, items] : menus) {
        QStringList shown;
        for (const QString& name : items)
            shown << child<QAction>(*main, name.toLatin1().constData())->text();
        expectOwnAccessKeys(shown, menu.toStdString() + " as shown");
    }
    // The caption rows carry the keys, so they hold whichever language the window shows.
    for (const char* column : {"eng", "chs", "cht"}) {
        // One query per name against the MdiFrmMain rows of tb_lang, using the column in hand;
        // what adminSql returns is taken as the caption.
        const auto captionsOf = [&](const QStringList& names) {
            QStringList captions;
            for (const QString& name : names)
                captions << adminSql(QStringLiteral("select %1 from tb_lang where "
                                                    "formname='MdiFrmMain' and ctrlname='%2'")
                                         .arg(QLatin1String(column), name));
            return captions;
        };
        // Spelled out rather than read from the window, so the rows of all six top menus are
        // checked in every column.
        QStringList bar;
        for (const char* name :
             {"mnuInfoMgr", "SysManager", "MnuStkStat", "mnuSysConfg", "mnuWindow", "mnuHelp"})
            bar << QString::fromLatin1(name);
        expectOwnAccessKeys(captionsOf(bar), std::string(column) + " menu bar");
        for (const auto& [menu, items] : menus)
            expectOwnAccessKeys(captionsOf(items), std::string(column) + " " + menu.toStdString());
    }
}

// Registers a caption reset hook that counts calls, opens the user-rights window, then changes the
// config and two caption rows before triggering mnuLang2. One trigger must reset captions once,
// recaption the main window and the open work window from the database, write the language to the
// config and keep its other keys.
TEST_F(MainWindowTest, LanguageCommandRewritesConfigAndRecaptionsEveryOpenWindow) {
    int resets = 0;
    // The hook lambda captures nothing, so it reaches the local count through this static pointer;
    // clearing it at the end keeps a registered hook from writing to a finished test's stack.
    static int* counter = nullptr;
    counter = &resets;
    ui::addCaptionSetReset([] {
        if (counter)
            ++*counter;
    });
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    ASSERT_NE(ui::openWorkWindow(QStringLiteral("FrmUserRight")), nullptr);
    auto* rights = ui::findWorkWindow(QStringLiteral("FrmUserRight"));
    auto* cmdExit = rights->findChild<QPushButton*>(QStringLiteral("cmdExit"));
    const QString exitCaption = cmdExit->text();

    writeConfig(appFolder.path()); // no language key any more
    adminSql(QStringLiteral(
        "UPDATE tb_lang SET chs='入库登记' WHERE formname='MdiFrmMain' AND ctrlname='mnuInData';"
        "UPDATE tb_lang SET chs='关闭窗口' WHERE formname='FrmUserRight' AND ctrlname='cmdExit';"));
    // Starting from index 1 makes the trigger a real change to 2, so the config write cannot be
    // left over from login.
    session.setLangIndex(1);
    // Zeroed after login and window opening so only resets from the language command are counted.
    resets = 0;
    child<QAction>(*main, "mnuLang2")->trigger();

    EXPECT_EQ(session.langIndex(), 2);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(child<QAction>(*main, "mnuInData")->text(), QStringLiteral("入库登记"));
    // The new caption must differ from what the window showed, so the next check proves a reload.
    EXPECT_NE(exitCaption, QStringLiteral("关闭窗口"));
    EXPECT_EQ(cmdExit->text(), QStringLiteral("关闭窗口")) << "open windows follow the language";
    EXPECT_EQ(core::ReadIniValue(QStringLiteral("LoginInfo"), QStringLiteral("language"),
                                 session.workstation.configPath),
              QStringLiteral("2"));
    // The server name that writeConfig put in must survive the rewrite; it is compared with the
    // KORVANE_TEST_SERVER variable.
    EXPECT_EQ(core::ReadIniValue(QStringLiteral("ServerInfo"), QStringLiteral("serverName"),
                                 session.workstation.configPath),
              qEnvironmentVariable("KORVANE_TEST_SERVER"))
        << "the rest of Config.ini stays";
    EXPECT_TRUE(child<QAction>(*main, "mnuLang2")->isChecked());
    counter = nullptr;
}

// Cancelling the log-out question leaves the window, the session user and the lack of a login
// window as they were, but loggingOut stays set, so the close box then asks the same question.
TEST_F(MainWindowTest, LogOutAsksAndCancelKeepsEverything) {
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    dialogs.answer(ui::MsgResult::Cancel);
    child<QAction>(*main, "mnuLogOut")->trigger();

    ASSERT_EQ(dialogs.messages.size(), 1);
    const ui::MessageRequest& asked = dialogs.messages[0];
    // Compared through msgText so the expected text follows the session's language.
    EXPECT_EQ(asked.text, ui::msgText(session, 289));
    EXPECT_EQ(asked.title, QStringLiteral("KorvaneV5.0 Client"));
    EXPECT_EQ(asked.icon, ui::MsgIcon::Question);
    EXPECT_EQ(asked.buttons, ui::MsgButtons::OkCancel);
    EXPECT_EQ(asked.defaultButton, ui::MsgResult::Cancel);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(shell::existingMainWindow(), main);
    EXPECT_EQ(session.userId(), QStringLiteral("admin"));
    EXPECT_EQ(loginWindow(), nullptr);
    EXPECT_TRUE(session.flags.loggingOut) << "kept after the cancelled log-out";

    // The close box now asks the log-out question too.
    dialogs.answer(ui::MsgResult::Cancel);
    main->close();
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[1].text, ui::msgText(session, 289));
    EXPECT_TRUE(main->isVisible());
}

// Logs out with Ok, then signs in through the login form as a role-4 user made here. The old main
// window and its children must be gone, the form centred and prefilled with the last user, and the
// new main window built for the new role.
TEST_F(MainWindowTest, LogOutReturnsToAFreshLoginAndTheNextUserGetsAFreshMainWindow) {
    adminSql(
        QStringLiteral("INSERT INTO tb_user (user_id, user_name, status, role) VALUES "
                       "('zhaomin', '赵敏', 'Y', 4); CALL korvane_set_password('zhaomin', '%1')")
            .arg(core::accountPassword(QStringLiteral("guest-pass"))));
    // The fresh login form prefills this user id.
    session.workstation.lastUser = QStringLiteral("admin");
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    ui::openWorkWindow(QStringLiteral("FrmUserRight"));
    // QPointer turns null when its widget is deleted; that is how the child's closing is seen
    // below.
    QPointer<QWidget> child = ui::findWorkWindow(QStringLiteral("FrmUserRight"));
    ASSERT_TRUE(child);

    dialogs.answer(ui::MsgResult::Ok);
    testsupport::trigger(*main, QStringLiteral("mnuLogOut"));
    // Widgets queued with deleteLater go only when posted DeferredDelete events are delivered;
    // without this the old window would still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shell::existingMainWindow(), nullptr);
    EXPECT_FALSE(child) << "child windows close with the main window";
    auto* loginForm = qobject_cast<shell::frmLogin*>(loginWindow());
    ASSERT_NE(loginForm, nullptr);
    EXPECT_EQ(loginForm->txtUserID->text(), QStringLiteral("admin"));
    // No main window is left to place it by: it opens in the middle of the screen.
    const QPoint middle = loginForm->screen()->availableGeometry().center();
    // Two pixels of rounding are allowed between the frame centre and the screen centre.
    EXPECT_LE((loginForm->frameGeometry().center() - middle).manhattanLength(), 2)
        << loginForm->frameGeometry().x() << "," << loginForm->frameGeometry().y();

    loginForm->txtUserID->setText(QStringLiteral("zhaomin"));
    loginForm->TxtPwd->setText(QStringLiteral("guest-pass"));
    loginForm->cmdOK->click();
    // Flushed again so the login form's deletion and the new main window's showing have settled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    shell::MdiFrmMain* next = shell::existingMainWindow();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->isVisible());
    EXPECT_FALSE(testsupport::child<QAction>(*next, QStringLiteral("mnuSysConfg"))->isVisible())
        << "menus of the new user's role";
    EXPECT_EQ(next->panelText(2), QStringLiteral("当前用户：zhaomin"));
    EXPECT_EQ(next->windowTitle(), QStringLiteral("KorvaneV5.0 Client"));

    // The new user's close box asks to end the program, not to log out again.
    dialogs.clear();
    dialogs.answer(ui::MsgResult::Cancel);
    next->close();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // Message 290 is the one the exit command asks, so loggingOut from the earlier log-out did not
    // carry over to the new window.
    EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 290));
}

// Even with loggingOut set, the exit command asks message 290; Cancel leaves programEnded false
// and the window shown, Ok sets programEnded and closes without asking again and without a login
// window.
TEST_F(MainWindowTest, ExitAsksAndEndsOnlyOnOk) {
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    session.flags.loggingOut = true; // a cancelled log-out earlier
    dialogs.answer(ui::MsgResult::Cancel);
    child<QAction>(*main, "mnuStarExit")->trigger();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 290));
    EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Question);
    EXPECT_FALSE(session.flags.programEnded);
    EXPECT_TRUE(main->isVisible());

    dialogs.answer(ui::MsgResult::Ok);
    child<QAction>(*main, "mnuStarExit")->trigger();
    EXPECT_TRUE(session.flags.programEnded);
    EXPECT_EQ(loginWindow(), nullptr);
    EXPECT_EQ(dialogs.messages.size(), 2) << "ending closes the window without asking again";
}

// Each list command must open FrmPtSchListMH with the Option1 radio button at its index checked:
// adjust 3, in 0, back 2, out 1.
TEST_F(MainWindowTest, ListCommandsChooseTheMovementTypeAndUserCommandsOpenTheirWindows) {
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    const std::pair<QAction*, short> lists[] = {{child<QAction>(*main, "mnuAdjustSch"), 3},
                                                {child<QAction>(*main, "mnuInSch"), 0},
                                                {child<QAction>(*main, "mnuBackSch"), 2},
                                                {child<QAction>(*main, "mnuOutSch"), 1}};
    for (const auto& [command, mode] : lists) {
        // Unloaded before every trigger, so the check sees the window the current command opened.
        ASSERT_TRUE(ui::unloadWorkWindow(QStringLiteral("FrmPtSchListMH")));
        command->trigger();
        auto* list = qobject_cast<queries::FrmPtSchListMH*>(
            ui::findWorkWindow(QStringLiteral("FrmPtSchListMH")));
        ASSERT_NE(list, nullptr) << command->objectName().toStdString();
        EXPECT_TRUE(childAt<QRadioButton>(*list, QStringLiteral("Option1"), mode)->isChecked())
            << command->objectName().toStdString();
    }

    // The user windows read and write users through the server, as the signed-in user.
    signInOwnAccount(QStringLiteral("admin"));
    child<QAction>(*main, "mnuUserRight")->trigger();
    QWidget* rights = ui::findWorkWindow(QStringLiteral("FrmUserRight"));
    ASSERT_NE(rights, nullptr);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(rights->parentWidget()), nullptr)
        << "a child of the main window";

    child<QAction>(*main, "mnuchgPwd")->trigger();
    auto* password = ui::findWorkWindow(QStringLiteral("FrmChgPwd"));
    ASSERT_NE(password, nullptr);
    // The change-password window opens with the signed-in user's id filled in.
    EXPECT_EQ(password->findChild<QLineEdit*>(QStringLiteral("txtLoginId"))->text(),
              QStringLiteral("admin"));

    // The toolbar button and mnuWarning both lead to the DrWarning list; the second must find the
    // window the first opened.
    main->toolbarButton(4)->setEnabled(true);
    main->toolbarButton(4)->trigger();
    QWidget* list = ui::findWorkWindow(QStringLiteral("DrWarning"));
    ASSERT_NE(list, nullptr);
    child<QAction>(*main, "mnuWarning")->trigger();
    EXPECT_EQ(ui::findWorkWindow(QStringLiteral("DrWarning")), list) << "one list at a time";
}

// Help commands go through the launches recorder: the local command opens index.htm in the
// application folder, and the online command opens a configured web address as is.
TEST_F(MainWindowTest, HelpOpensTheLocalPageAndOnlyWebAddressesOnline) {
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    child<QAction>(*main, "mnuHelpExp")->trigger();
    ASSERT_EQ(launches.opened.size(), 1);
    EXPECT_EQ(launches.opened[0], core::applicationFolder() + QStringLiteral("/index.htm"));
    // The build puts the page beside the executable.
    EXPECT_TRUE(
        QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/../index.htm")));

    // An empty value, a file address or a bare path all fall back to core::kVendorAddress.
    const std::pair<QString, QString> addresses[] = {
        {QString(), QString::fromLatin1(core::kVendorAddress)},
        {QStringLiteral("https://help.example.com/korvane/"),
         QStringLiteral("https://help.example.com/korvane/")},
        {QStringLiteral("file:///etc/passwd"), QString::fromLatin1(core::kVendorAddress)},
        {QStringLiteral("/usr/bin/xterm"), QString::fromLatin1(core::kVendorAddress)},
    };
    for (const auto& [configured, opened] : addresses) {
        launches.opened.clear();
        // Written to the config file the session reads, so each trigger sees the new value.
        core::WriteIniValue(QStringLiteral("HelpInfo"), QStringLiteral("onlineHelp"), configured,
                            session.workstation.configPath);
        child<QAction>(*main, "mnuHelpOnLine")->trigger();
        ASSERT_EQ(launches.opened.size(), 1);
        EXPECT_EQ(launches.opened[0], opened) << configured.toStdString();
    }

    // Nothing on the workstation opens web pages: the local page is tried, and when that cannot
    // be opened either, the clerk is told where it is.
    launches.opened.clear();
    launches.succeed = false;
    dialogs.clear();
    child<QAction>(*main, "mnuHelpOnLine")->trigger();
    const QString page = core::applicationFolder() + QStringLiteral("/index.htm");
    // Two launches: the online address first, then the local page.
    ASSERT_EQ(launches.opened.size(), 2);
    EXPECT_EQ(launches.opened[1], page);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QDir::toNativeSeparators(page)))
        << dialogs.messages[0].text.toStdString();
    launches.succeed = true;
}

// Three plain sub-windows are arranged by mnuWindow1 and mnuWindow2: the first must give each the
// viewport's full width at distinct tops, the second its full height at distinct lefts.
TEST_F(MainWindowTest, WindowsStackOrSitSideBySide) {
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    main->resize(1000, 700);
    std::vector<QMdiSubWindow*> subs;
    for (int i = 0; i < 3; ++i) {
        subs.push_back(main->mdiArea()->addSubWindow(new QWidget));
        subs.back()->show();
    }
    // Taken after the resize, since the arranged sizes are compared with this viewport.
    const QRect area = main->mdiArea()->viewport()->rect();

    child<QAction>(*main, "mnuWindow1")->trigger();
    std::set<int> tops;
    for (QMdiSubWindow* sub : subs) {
        EXPECT_EQ(sub->width(), area.width());
        tops.insert(sub->y());
    }
    EXPECT_EQ(tops.size(), 3u) << "one above the other";

    child<QAction>(*main, "mnuWindow2")->trigger();
    std::set<int> lefts;
    for (QMdiSubWindow* sub : subs) {
        EXPECT_EQ(sub->height(), area.height());
        lefts.insert(sub->x());
    }
    EXPECT_EQ(lefts.size(), 3u) << "side by side";
}

} // namespace
