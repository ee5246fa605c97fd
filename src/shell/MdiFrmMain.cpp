/*
 * Runs the program's main window, a multi-document frame whose menus, toolbar and status bar open
 * the stock work windows, lists and reports. mainWindow builds one instance and reuses it. The
 * constructor builds the menus, toolbar and status bar. MDIForm_Load, called once by mainWindow,
 * then stamps the login, applies role-based visibility, checks for parts below safety stock and
 * applies the stored language. An application-wide event filter sends Ctrl+F4, Esc and Alt
 * mnemonics to the active work window, and Timer1 blinks the warning button while the session
 * flags stock below safety. Closing asks first, saves the placement, then returns to login or ends
 * the program.
 */
#include "MdiFrmMain.h"
#include "base/Titles.h"

#include "DrWarning.h"
#include "Startup.h"
#include "WorkWindowFrame.h"
#include "base/Clock.h"
#include "base/IniFile.h"
#include "data/DbError.h"
#include "frmLogin.h"
#include "ledger/SafetyStock.h"
#include "session/Session.h"
#include "session/SharedRoutines.h"
#include "ui/Dialogs.h"
#include "ui/Launcher.h"
#include "ui/QtLanguage.h"
#include "ui/Texts.h"
#include "ui/WorkWindows.h"
#include "users/TimeLimit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <vector>

// The pictures are compiled into the static library; nothing else would pull them in.
static void InitToolbarPictures() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this wrapper sits above namespace
    // shell.
    Q_INIT_RESOURCE(resources);
}

namespace shell {

namespace {

// The single main window. It is deleted on close and the QPointer then turns null, so mainWindow
// builds a fresh window after a logout.
QPointer<MdiFrmMain> openMainWindow;

// Keys into imlToolbarIcons; m_buttonImages records which key each button currently shows.
constexpr int kImageAdd = 1;
constexpr int kImageFind = 3;
// The alert rests on 62 while something is below safety stock, so 62 is the lit picture.
constexpr int kImageWarningDim = 61;
constexpr int kImageWarningLit = 62;

// The text of a message row, or nothing when the row is missing (status-bar labels).
QString MsgTextOrEmpty(const core::Session& session, int id) {
    try {
        return ui::msgText(session, id);
    } catch (const data::DbError&) {
        return {};
    }
}

// Creates a named item that is shown or hidden from the start; the name is how the item can be
// found later.
QAction* addItem(QMenu* menu, const char* name, const QString& caption, bool visible = true) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setVisible(visible);
    return action;
}

QAction* addSeparator(QMenu* menu, const char* name, bool visible = true) {
    QAction* action = menu->addSeparator();
    action->setObjectName(QString::fromLatin1(name));
    action->setVisible(visible);
    return action;
}

// The menu and its action in the bar get the same object name, so a lookup by that name can reach
// either.
QMenu* addMenu(QMenuBar* bar, QWidget* owner, const char* name, const QString& caption) {
    auto* menu = new QMenu(caption, owner);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    bar->addMenu(menu);
    return menu;
}

// "The help page could not be opened…", with the page's path.
constexpr int kMsgHelpNotOpened = 9116;

// The online help address is a workstation setting; only web addresses are opened.
QString OnlineHelpAddress(const QString& configPath) {
    QString configured =
        core::ReadIniValue(QStringLiteral("HelpInfo"), QStringLiteral("onlineHelp"), configPath)
            .trimmed();
    const QUrl url(configured, QUrl::StrictMode);
    if (url.isValid() &&
        (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
        !url.host().isEmpty())
        return configured;
    return QString::fromLatin1(core::kVendorAddress);
}

} // namespace

// Seconds since midnight with millisecond precision, from 0 to 86399.999; 10:00:00.250 gives
// 36000.25. The reading comes from core::clock(), so alert timing follows that clock.
double timerReading() {
    return core::clock().now().time().msecsSinceStartOfDay() / 1000.0;
}

// ---------------------------------------------------------------------------------- creation

MdiFrmMain::MdiFrmMain(core::Session& session, QWidget* parent)
    : QMainWindow(parent)
    , m_session(session) {
    setObjectName(QStringLiteral("MdiFrmMain"));
    // Deleting on close is what resets openMainWindow's QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdiArea);

    // The menus and toolbar must exist before MnuTolbar below, which sets check marks and tooltips
    // on them.
    BuildMenus();
    BuildToolbar();
    // Work windows show their frame's icon.
    setWindowIcon(QIcon(QStringLiteral(":/toolbar/app.png")));
    BuildStatusBar();

    // Ticks every 100 ms once started; setInterval starts it and Timer1_Timer swaps the warning
    // picture on each tick.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &MdiFrmMain::Timer1_Timer);
    // Present in the design without a handler.
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));

    // Marks the language and sets tooltips before the window is shown; MDIForm_Load applies the
    // full language later.
    MnuTolbar(m_session.langIndex());
    setWindowTitle(QString::fromLatin1(core::kClientTitle));
    resize(1024, 720);
    // Comes after resize, so a valid stored placement replaces the default 1024 by 720 size.
    RestorePlacement();
    // Keys meant for the active work window are looked at before the menu bar sees them.
    qApp->installEventFilter(this);
}

MdiFrmMain::~MdiFrmMain() = default;

void MdiFrmMain::BuildMenus() {
    QMenuBar* bar = menuBar();

    QMenu* info = addMenu(bar, this, "mnuInfoMgr", QStringLiteral("物品资料(&P)"));
    mnuInfoMgr = info->menuAction();
    mnuInfoInput = addItem(info, "mnuInfoInput", QStringLiteral("录入(&N)"));
    mnuInfoSchEditDel = addItem(info, "mnuInfoSchEditDel", QStringLiteral("查询(&S)"));
    mnuBar001 = addSeparator(info, "mnuBar001", false);
    mnuInfoEditDel = addItem(info, "mnuInfoEditDel", QStringLiteral("修改与删除(&E)"), false);

    QMenu* stock = addMenu(bar, this, "SysManager", QStringLiteral("出入管理(&O)"));
    SysManager = stock->menuAction();
    mnuInData = addItem(stock, "mnuInData", QStringLiteral("入库管理(&I)"));
    mnuInSch = addItem(stock, "mnuInSch", QStringLiteral("入库查询(&N)"));
    mnubar002 = addSeparator(stock, "mnubar002", false);
    mnuINEditDel = addItem(stock, "mnuINEditDel", QStringLiteral("修改与删除(&E)"), false);
    mnuBar1000 = addSeparator(stock, "mnuBar1000");
    mnuOutData = addItem(stock, "mnuOutData", QStringLiteral("出库管理(&O)"));
    mnuOutSch = addItem(stock, "mnuOutSch", QStringLiteral("出库查询(&U)"));
    mnubar004 = addSeparator(stock, "mnubar004", false);
    mnuOutEditDel = addItem(stock, "mnuOutEditDel", QStringLiteral("修改与删除(&D)"), false);
    mnuBar101 = addSeparator(stock, "mnuBar101");
    mnuBackData = addItem(stock, "mnuBackData", QStringLiteral("退库管理(&R)"));
    mnuBackSch = addItem(stock, "mnuBackSch", QStringLiteral("退库查询(&T)"));
    mnubar003 = addSeparator(stock, "mnubar003", false);
    mnuBackEditDel = addItem(stock, "mnuBackEditDel", QStringLiteral("修改与删除(&L)"), false);
    mnuBar1001 = addSeparator(stock, "mnuBar1001");
    mnuAdjustData = addItem(stock, "mnuAdjustData", QStringLiteral("调整(&A)"));
    mnuAdjustSch = addItem(stock, "mnuAdjustSch", QStringLiteral("调整查询(&J)"));
    mnubar005 = addSeparator(stock, "mnubar005", false);
    mnuAdjustEditDel = addItem(stock, "mnuAdjustEditDel", QStringLiteral("修改与删除(&K)"), false);

    QMenu* analysis = addMenu(bar, this, "MnuStkStat", QStringLiteral("物品分析(&A)"));
    MnuStkStat = analysis->menuAction();
    mnuStkStakLeft = addItem(analysis, "mnuStkStakLeft", QStringLiteral("结存查询(&S)"));
    MnuStkStatnn = addItem(analysis, "MnuStkStatnn", QStringLiteral("汇总查询(&T)"));
    mnubar0101 = addSeparator(analysis, "mnubar0101");
    mnuMoneyTotalSch = addItem(analysis, "mnuMoneyTotalSch", QStringLiteral("金额汇总查询(&M)"));
    mnuMoneyListSch = addItem(analysis, "mnuMoneyListSch", QStringLiteral("金额明细查询(&L)"));
    mnubar0105 = addSeparator(analysis, "mnubar0105");
    mnuWarning = addItem(analysis, "mnuWarning", QStringLiteral("预警(&W)"));

    QMenu* settings = addMenu(bar, this, "mnuSysConfg", QStringLiteral("设置(&S)"));
    mnuSysConfg = settings->menuAction();
    mnuUserRight = addItem(settings, "mnuUserRight", QStringLiteral("用户权限"));
    mnuRgTime = addItem(settings, "mnuRgTime", QStringLiteral("改错时限"));
    mnuExchange = addItem(settings, "mnuExchange", QStringLiteral("汇率设置"));
    mnuLedgerCheck = addItem(settings, "mnuLedgerCheck", QStringLiteral("账目自检"));
    mnuAudit = addItem(settings, "mnuAudit", QStringLiteral("审计记录"));
    mnubar0022 = addSeparator(settings, "mnubar0022");
    mnuchgPwd = addItem(settings, "mnuchgPwd", QStringLiteral("更改密码"));
    mnuBar100 = addSeparator(settings, "mnuBar100", false);
    mnuSafStore = addItem(settings, "mnuSafStore", QStringLiteral("安全库存"), false);
    mnubar11 = addSeparator(settings, "mnubar11");
    auto* language = new QMenu(QStringLiteral("语言"), settings);
    language->setObjectName(QStringLiteral("mnuLanguage"));
    language->menuAction()->setObjectName(QStringLiteral("mnuLanguage"));
    settings->addMenu(language);
    mnuLanguage = language->menuAction();
    mnuLang1 = addItem(language, "mnuLang1", QStringLiteral("英语"));
    mnuLang2 = addItem(language, "mnuLang2", QStringLiteral("简体中文"));
    mnuLang3 = addItem(language, "mnuLang3", QStringLiteral("繁体中文"));
    // Checkable so that MnuTolbar can tick the current language.
    for (QAction* item : {mnuLang1, mnuLang2, mnuLang3})
        item->setCheckable(true);

    QMenu* windows = addMenu(bar, this, "mnuWindow", QStringLiteral("窗口(&W)"));
    mnuWindow = windows->menuAction();
    mnuWindow0 = addItem(windows, "mnuWindow0", QStringLiteral("层叠"));
    mnuWindow1 = addItem(windows, "mnuWindow1", QStringLiteral("竖排"));
    mnuWindow2 = addItem(windows, "mnuWindow2", QStringLiteral("横排"));
    mnuWindowClose = addItem(windows, "mnuWindowClose", QStringLiteral("关闭窗口"));
    // Shown in the menu; the key itself is taken in eventFilter, where it cannot clash with the
    // frames' own close keys.
    mnuWindowClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    mnuWindowClose->setShortcutContext(Qt::WidgetShortcut);
    m_windowMenu = windows;
    // The window list is rebuilt each time the menu opens, so it matches the child windows open at
    // that moment.
    connect(windows, &QMenu::aboutToShow, this, &MdiFrmMain::FillWindowList);

    QMenu* help = addMenu(bar, this, "mnuHelp", QStringLiteral("帮助(&H)"));
    mnuHelp = help->menuAction();
    mnuHelpExp = addItem(help, "mnuHelpExp", QStringLiteral("说明(&A)"), false);
    mnuHelpOnLine = addItem(help, "mnuHelpOnLine", QStringLiteral("在线帮助"));
    mnustr2 = addSeparator(help, "mnustr2");
    mnuLogOut = addItem(help, "mnuLogOut", QStringLiteral("登出"));
    mnubar21 = addSeparator(help, "mnubar21");
    mnuStarExit = addItem(help, "mnuStarExit", QStringLiteral("退出系统(&X)"));

    // Wires each item's triggered signal to its handler; an item left out of this table does
    // nothing when clicked, even if it is shown.
    const std::pair<QAction*, void (MdiFrmMain::*)()> commands[] = {
        {mnuInfoInput, &MdiFrmMain::mnuInfoInput_Click},
        {mnuInfoSchEditDel, &MdiFrmMain::mnuInfoSchEditDel_Click},
        {mnuInData, &MdiFrmMain::mnuInData_Click},
        {mnuInSch, &MdiFrmMain::mnuInSch_Click},
        {mnuOutData, &MdiFrmMain::mnuOutData_Click},
        {mnuOutSch, &MdiFrmMain::mnuOutSch_Click},
        {mnuBackData, &MdiFrmMain::mnuBackData_Click},
        {mnuBackSch, &MdiFrmMain::mnuBackSch_Click},
        {mnuAdjustData, &MdiFrmMain::mnuAdjustData_Click},
        {mnuAdjustSch, &MdiFrmMain::mnuAdjustSch_Click},
        {mnuStkStakLeft, &MdiFrmMain::mnuStkStakLeft_Click},
        {MnuStkStatnn, &MdiFrmMain::MnuStkStatnn_Click},
        {mnuMoneyTotalSch, &MdiFrmMain::mnuMoneyTotalSch_Click},
        {mnuMoneyListSch, &MdiFrmMain::mnuMoneyListSch_Click},
        {mnuWarning, &MdiFrmMain::mnuWarning_Click},
        {mnuUserRight, &MdiFrmMain::mnuUserRight_Click},
        {mnuRgTime, &MdiFrmMain::mnuRgTime_Click},
        {mnuExchange, &MdiFrmMain::mnuExchange_Click},
        {mnuLedgerCheck, &MdiFrmMain::mnuLedgerCheck_Click},
        {mnuAudit, &MdiFrmMain::mnuAudit_Click},
        {mnuchgPwd, &MdiFrmMain::mnuchgPwd_Click},
        {mnuLang1, &MdiFrmMain::mnuLang1_Click},
        {mnuLang2, &MdiFrmMain::mnuLang2_Click},
        {mnuLang3, &MdiFrmMain::mnuLang3_Click},
        {mnuWindow0, &MdiFrmMain::mnuWindow0_Click},
        {mnuWindow1, &MdiFrmMain::mnuWindow1_Click},
        {mnuWindow2, &MdiFrmMain::mnuWindow2_Click},
        {mnuWindowClose, &MdiFrmMain::mnuWindowClose_Click},
        {mnuHelpExp, &MdiFrmMain::mnuHelpExp_Click},
        {mnuHelpOnLine, &MdiFrmMain::mnuHelpOnLine_Click},
        {mnuLogOut, &MdiFrmMain::mnuLogOut_Click},
        {mnuStarExit, &MdiFrmMain::mnuStarExit_Click},
    };
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, handler);
}

void MdiFrmMain::BuildToolbar() {
    // Registers the resources before the icons below are loaded from them.
    InitToolbarPictures();
    imlToolbarIcons.insert(kImageAdd, QIcon(QStringLiteral(":/toolbar/add.png")));
    imlToolbarIcons.insert(kImageFind, QIcon(QStringLiteral(":/toolbar/find.png")));
    imlToolbarIcons.insert(kImageWarningDim, QIcon(QStringLiteral(":/toolbar/warning_dim.png")));
    imlToolbarIcons.insert(kImageWarningLit, QIcon(QStringLiteral(":/toolbar/warning_lit.png")));

    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setIconSize(QSize(32, 32));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);

    // Indexed 1 to 4 like the buttons. Entry 0 is unused, and entry 2, the separator, has no name,
    // text or image.
    const char* names[] = {nullptr, "Toolbar1_Add", nullptr, "Toolbar1_Find", "Toolbar1_Warning"};
    const char* texts[] = {nullptr, "Add", nullptr, "Find", "Warning"};
    const int images[] = {0, kImageAdd, 0, kImageFind, kImageWarningDim};
    for (int index = 1; index <= 4; ++index) {
        if (index == 2) {
            // Button 2 is a divider the program never addresses.
            m_buttons[2] = Toolbar1->addSeparator();
            continue;
        }
        QAction* button = Toolbar1->addAction(QString::fromLatin1(texts[index]));
        button->setObjectName(QString::fromLatin1(names[index]));
        // m_buttons keeps the 1-based numbering, so index 4 is always the warning button the alert
        // code addresses.
        m_buttons[static_cast<std::size_t>(index)] = button;
        // The warning button starts on the dim picture; the alert code switches it later.
        SetButtonImage(index, images[index]);
        // The index is captured by value, so each button reports its own number.
        connect(button, &QAction::triggered, this, [this, index] { Toolbar1_ButtonClick(index); });
    }
}

void MdiFrmMain::BuildStatusBar() {
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // Panel 1 stretches with the bar; panels 2 and 3 are permanent labels on the right that show
    // the user and the login time.
    for (int panel = 1; panel <= 3; ++panel) {
        auto* label = new QLabel(StatusBar1);
        label->setObjectName(QStringLiteral("StatusBar1_Panel%1").arg(panel));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(6, 0, 6, 0);
        m_panels[static_cast<std::size_t>(panel)] = label;
        if (panel == 1)
            StatusBar1->addWidget(label, 1);
        else
            StatusBar1->addPermanentWidget(label);
    }
    m_panels[1]->setText(QString::fromLatin1(core::kShortTitle));
}

// An index outside 1 to 4 gives null instead of reading outside the array; index 2 gives the
// separator's action.
QAction* MdiFrmMain::toolbarButton(int index) const {
    return index >= 1 && index <= 4 ? m_buttons[static_cast<std::size_t>(index)] : nullptr;
}

int MdiFrmMain::toolbarImage(int index) const {
    return index >= 1 && index <= 4 ? m_buttonImages[static_cast<std::size_t>(index)] : 0;
}

QString MdiFrmMain::panelText(int panel) const {
    return panel >= 1 && panel <= 3 ? m_panels[static_cast<std::size_t>(panel)]->text() : QString();
}

void MdiFrmMain::showStatusNote(const QString& text) {
    // Long enough to be read after the click that caused it.
    constexpr int kNoteMs = 15000;
    // After 15 s the message clears; a later call replaces it sooner.
    StatusBar1->showMessage(text, kNoteMs);
}

QString MdiFrmMain::statusNote() const {
    return StatusBar1->currentMessage();
}

void MdiFrmMain::SetButtonImage(int index, int image) {
    // The image number is stored whether or not the slot holds a button, so toolbarImage reports
    // what was last asked for.
    m_buttonImages[static_cast<std::size_t>(index)] = image;
    if (QAction* button = m_buttons[static_cast<std::size_t>(index)])
        button->setIcon(imlToolbarIcons.value(image));
}

// --------------------------------------------------------------------------------------- load

void MdiFrmMain::ShowStatusUser() {
    ShowCurrentUser();
    // Each panel shows its message text followed by the value; when the message row cannot be
    // read, only the value is shown.
    m_panels[3]->setText(MsgTextOrEmpty(m_session, 288) + m_loginStamp);
}

void MdiFrmMain::ShowCurrentUser() {
    m_panels[2]->setText(MsgTextOrEmpty(m_session, 287) + m_session.userId());
}

void MdiFrmMain::MDIForm_Load() {
    // The time of the login, kept: a language switch shows it again in the new language.
    m_loginStamp = core::NowStamp();
    ShowStatusUser();
    ApplyRoleMenus();
    m_blink = false;
    try {
        // Only a "no" answer clears the flag and disables button 4. When stock is below safety, or
        // the query throws, the flag and the button keep their current state and the error is
        // shown.
        if (!core::anyBelowSafety(m_session.db())) {
            m_session.flags.belowSafety = false;
            m_buttons[4]->setEnabled(false);
        }
    } catch (const data::DbError& error) {
        ui::msgBox(this, ui::dbErrorText(m_session, error), windowTitle(), ui::MsgIcon::Critical);
    }
    // Runs last, so the captions apply after roles and the alert state are set. It also writes the
    // language back to the workstation settings.
    ChooseLanguage(m_session.langIndex());
}

void MdiFrmMain::ApplyRoleMenus() {
    const core::Role role = m_session.role();
    // The ledger self-check and its repair are for administrators only.
    mnuLedgerCheck->setVisible(core::canCheckLedger(role));
    mnuAudit->setVisible(core::canReadAudit(role));
    mnuSysConfg->setVisible(core::canUseSystemMenu(role));
    for (QAction* item : {mnuUserRight, mnuRgTime})
        item->setVisible(core::canManageUsers(role));
    for (QAction* item : {mnubar0022, mnuExchange, mnuMoneyTotalSch, mnuMoneyListSch})
        item->setVisible(core::canSeeMoney(role));
    // m_buttons[1] is the Add button, which opens the same window as mnuInfoInput, so both depend
    // on canPost.
    for (QAction* item : {m_buttons[1], mnuInfoInput, mnuInData, mnuOutData, mnuBackData})
        item->setEnabled(core::canPost(role));
    mnuAdjustData->setEnabled(core::canAdjustStock(role));
}

void MdiFrmMain::MnuTolbar(short lang) {
    mnuLang1->setChecked(lang == 1);
    mnuLang2->setChecked(lang == 2);
    // Any value other than 1 or 2 ticks the third item, matching the else branch below.
    mnuLang3->setChecked(lang != 1 && lang != 2);
    if (lang == 1) {
        m_buttons[1]->setToolTip(QStringLiteral("Add"));
        m_buttons[3]->setToolTip(QStringLiteral("Find"));
        m_buttons[4]->setToolTip(QStringLiteral("Warning"));
    } else if (lang == 2) {
        m_buttons[1]->setToolTip(QStringLiteral("增加"));
        m_buttons[3]->setToolTip(QStringLiteral("查询"));
        m_buttons[4]->setToolTip(QStringLiteral("预警"));
    } else {
        m_buttons[1]->setToolTip(QStringLiteral("增加"));
        m_buttons[3]->setToolTip(QStringLiteral("查詢"));
        m_buttons[4]->setToolTip(QStringLiteral("預警"));
    }
}

void MdiFrmMain::mnuLang1_Click() {
    ChooseLanguage(1);
}
void MdiFrmMain::mnuLang2_Click() {
    ChooseLanguage(2);
}
void MdiFrmMain::mnuLang3_Click() {
    ChooseLanguage(3);
}

// Every open window follows the session's language (ui::captionsFollowLanguage); the main
// window re-applies its own texts here and remembers the choice for the next start.
void MdiFrmMain::ChooseLanguage(short lang) {
    // The caption sets are reset first. RetranslateMain runs after setLangIndex so it reads the
    // new index, and the choice is stored last, from the index as the session now holds it.
    core::Session& s = m_session;
    ui::resetCaptionSets();
    ui::useQtLanguage(lang);
    s.setLangIndex(lang);
    RetranslateMain();
    core::storeLanguage(s.workstation.configPath, s.langIndex());
}

void MdiFrmMain::RetranslateMain() {
    const core::Session& s = m_session;
    MnuTolbar(s.langIndex());
    ui::LoadCaptions(s, this);
    ShowStatusUser();
    m_panels[1]->setText(QString::fromLatin1(core::kShortTitle));
}

// -------------------------------------------------------------------------------- commands

void MdiFrmMain::ShowListWindow(short mode) {
    // The handlers below pass 0 from mnuInSch, 1 from mnuOutSch, 2 from mnuBackSch and 3 from
    // mnuAdjustSch.
    ui::openMovementList(mode);
}

void MdiFrmMain::mnuInfoInput_Click() {
    ui::openWorkWindow(QStringLiteral("FrmPtNewIN"));
}

void MdiFrmMain::mnuInfoSchEditDel_Click() {
    // The catalogue always starts afresh from the menu.
    ui::reopenWorkWindow(QStringLiteral("FrmSchInfoINa"));
}

void MdiFrmMain::mnuInData_Click() {
    ui::openWorkWindow(QStringLiteral("FrmPtIN"));
}
void MdiFrmMain::mnuInSch_Click() {
    ShowListWindow(0);
}
void MdiFrmMain::mnuOutData_Click() {
    ui::openWorkWindow(QStringLiteral("FrmPtOUT"));
}
void MdiFrmMain::mnuOutSch_Click() {
    ShowListWindow(1);
}
void MdiFrmMain::mnuBackData_Click() {
    ui::openWorkWindow(QStringLiteral("FrmPtBACK"));
}
void MdiFrmMain::mnuBackSch_Click() {
    ShowListWindow(2);
}
void MdiFrmMain::mnuAdjustData_Click() {
    ui::openWorkWindow(QStringLiteral("FrmPtAdjust"));
}
void MdiFrmMain::mnuAdjustSch_Click() {
    ShowListWindow(3);
}
void MdiFrmMain::mnuStkStakLeft_Click() {
    ui::openWorkWindow(QStringLiteral("FrmPtSchTotalMH"));
}
void MdiFrmMain::MnuStkStatnn_Click() {
    ui::openWorkWindow(QStringLiteral("FrmStkStaknnf"));
}
void MdiFrmMain::mnuMoneyTotalSch_Click() {
    ui::openWorkWindow(QStringLiteral("FrmMoneySchTotalMH"));
}
void MdiFrmMain::mnuMoneyListSch_Click() {
    ui::openWorkWindow(QStringLiteral("FrmMoneySchListMH"));
}
void MdiFrmMain::mnuWarning_Click() {
    showDrWarning(m_session, this);
}
void MdiFrmMain::mnuUserRight_Click() {
    ui::openWorkWindow(QStringLiteral("FrmUserRight"));
}
void MdiFrmMain::mnuRgTime_Click() {
    users::changeTimeLimit(m_session, this);
}
void MdiFrmMain::mnuExchange_Click() {
    ui::openWorkWindow(QStringLiteral("FrmSettingRate"));
}

void MdiFrmMain::mnuLedgerCheck_Click() {
    // The role is checked here as well as in ApplyRoleMenus, so triggering the action by any other
    // route still respects the role.
    if (core::canCheckLedger(m_session.role()))
        ui::openWorkWindow(QStringLiteral("FrmLedgerCheck"));
}

void MdiFrmMain::mnuAudit_Click() {
    if (core::canReadAudit(m_session.role()))
        ui::openWorkWindow(QStringLiteral("FrmAuditSch"));
}

void MdiFrmMain::mnuchgPwd_Click() {
    ui::openPasswordChange(std::nullopt);
}

void MdiFrmMain::Toolbar1_ButtonClick(int index) {
    ToolbarAction(index);
}

void MdiFrmMain::ToolbarAction(int index) {
    // 1 opens the same window as mnuInfoInput, 3 the same as mnuStkStakLeft and 4 the same list as
    // mnuWarning; 2 is the separator and falls to default.
    switch (index) {
    case 1:
        ui::openWorkWindow(QStringLiteral("FrmPtNewIN"));
        break;
    case 3:
        ui::openWorkWindow(QStringLiteral("FrmPtSchTotalMH"));
        break;
    case 4:
        showDrWarning(m_session, this);
        break;
    default:
        break;
    }
}

// Arrangement 1 stacks the windows one above the other, 2 sets them side by side.
void MdiFrmMain::ArrangeChildren(int arrangement) {
    QList<QMdiSubWindow*> children;
    const QList<QMdiSubWindow*> all = m_mdiArea->subWindowList(QMdiArea::StackingOrder);
    // Hidden and minimised windows are left where they are; the rest are arranged in stacking
    // order.
    for (QMdiSubWindow* sub : all) {
        if (sub->isVisible() && !sub->isMinimized())
            children << sub;
    }
    if (children.isEmpty())
        return;
    const QRect area = m_mdiArea->viewport()->rect();
    const int count = static_cast<int>(children.size());
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* sub = children[i];
        // A maximised window is returned to normal before it is given its share of the area.
        if (sub->isMaximized())
            sub->showNormal();
        if (arrangement == 1) {
            // Integer division spreads the leftover pixels: 601 px shared by 3 windows gives tops
            // 0, 200 and 400 and heights 200, 200 and 201, with no gap at the bottom.
            const int top = area.height() * i / count;
            const int bottom = area.height() * (i + 1) / count;
            sub->setGeometry(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / count;
            const int right = area.width() * (i + 1) / count;
            sub->setGeometry(left, 0, right - left, area.height());
        }
    }
}

void MdiFrmMain::mnuWindow0_Click() {
    m_mdiArea->cascadeSubWindows();
}
void MdiFrmMain::mnuWindow1_Click() {
    ArrangeChildren(1);
}
void MdiFrmMain::mnuWindow2_Click() {
    ArrangeChildren(2);
}

void MdiFrmMain::mnuWindowClose_Click() {
    m_mdiArea->closeActiveSubWindow();
}

void MdiFrmMain::FillWindowList() {
    // Items from the previous opening are removed. They are deleted later rather than at once,
    // because this runs inside the menu's aboutToShow signal.
    for (QAction* item : std::as_const(windowListItems)) {
        m_windowMenu->removeAction(item);
        item->deleteLater();
    }
    windowListItems.clear();
    const QList<QMdiSubWindow*> frames = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    QList<QMdiSubWindow*> shown;
    for (QMdiSubWindow* frame : frames) {
        // Only visible frames that hold a content widget get an entry, because the entry's title
        // is read from that widget.
        if (frame->isVisible() && frame->widget())
            shown << frame;
    }
    if (shown.isEmpty())
        return;
    QAction* bar = m_windowMenu->addSeparator();
    bar->setObjectName(QStringLiteral("mnuWindowListBar"));
    windowListItems << bar;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        QMdiSubWindow* frame = shown[i];
        // The first nine carry their number as mnemonic, as MDI programs do.
        const QString number =
            i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("%1 ").arg(i + 1);
        QAction* item = m_windowMenu->addAction(number + frame->widget()->windowTitle());
        item->setObjectName(QStringLiteral("mnuWindowList"));
        item->setCheckable(true);
        item->setChecked(frame == m_mdiArea->activeSubWindow());
        // The frame is held in a QPointer, so clicking an entry whose window has since closed does
        // nothing.
        connect(item, &QAction::triggered, this, [this, frame = QPointer<QMdiSubWindow>(frame)] {
            if (frame)
                m_mdiArea->setActiveSubWindow(frame);
        });
        windowListItems << item;
    }
}

QWidget* MdiFrmMain::activeWorkWindow() const {
    QMdiSubWindow* frame = m_mdiArea->activeSubWindow();
    return frame ? frame->widget() : nullptr;
}

QPoint MdiFrmMain::cascadePlace(const QMdiSubWindow* added, QPoint preferred) const {
    // A step is a title bar's height plus 2 px; with a 22 px title bar, each new window is placed
    // 24 px lower and further right than the last.
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + 2;
    const QRect area = m_mdiArea->viewport()->rect();
    const QList<QMdiSubWindow*> frames = m_mdiArea->subWindowList();
    const auto taken = [&](QPoint place) {
        return std::any_of(frames.begin(), frames.end(), [&](const QMdiSubWindow* frame) {
            // A place is taken when another visible frame lies less than half a step away by
            // Manhattan distance (under 12 px with a 24 px step); the frame being placed is
            // ignored.
            return frame != added && frame->isVisible() &&
                   (frame->pos() - place).manhattanLength() < step / 2;
        });
    };
    QPoint place = preferred;
    while (taken(place)) {
        place += QPoint(step, step);
        // Past the lower right part of the area the cascade starts over.
        if (place.x() + step * 4 > area.width() || place.y() + step * 4 > area.height())
            return preferred;
    }
    return place;
}

QMdiSubWindow* MdiFrmMain::activeFrameHolding(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    QMdiSubWindow* frame = m_mdiArea->activeSubWindow();
    // Only widgets inside this window count, and only while it is the active top-level window and
    // has an active work window; keys in other top-level windows, such as dialogs, are left alone.
    if (!widget || !frame || !isActiveWindow() || widget->window() != this)
        return nullptr;
    // The key must come from the active frame itself or from a widget inside it.
    return widget == frame || frame->isAncestorOf(widget) ? frame : nullptr;
}

namespace {

// The visible, enabled button of `window` whose mnemonic the key is.
QAbstractButton* mnemonicButton(QWidget* window, const QKeyEvent* key) {
    // Requires exactly Alt, ignoring the keypad flag, so Alt+Shift or Ctrl+Alt finds no button.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return nullptr;
    // Built in the same form that QKeySequence::mnemonic returns, so the two compare equal; a
    // button labelled "&Save" matches Alt+S.
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(key->key())));
    // When two buttons share a mnemonic, the first one in findChildren order wins.
    const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        if (button->isVisible() && button->isEnabled() &&
            QKeySequence::mnemonic(button->text()) == pressed)
            return button;
    }
    return nullptr;
}

// The button that cancels or leaves the window, when it has one that can be pressed.
QAbstractButton* cancelButton(QWidget* window) {
    // cmdCancel is tried before cmdExit.
    for (const char* name : {"cmdCancel", "cmdExit"}) {
        auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (button && button->isVisible() && button->isEnabled())
            return button;
    }
    return nullptr;
}

} // namespace

// While a work window is active its own mnemonics win over the menu bar's (Alt+S saves rather
// than opening the settings menu), and Esc presses its cancel button.
bool MdiFrmMain::workWindowKey(QMdiSubWindow* frame, QKeyEvent* key, bool overriding) {
    QWidget* window = frame->widget();
    if (!window)
        return false;
    QAbstractButton* button = nullptr;
    // Esc counts only without modifiers; every other key goes to the mnemonic search.
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier)
        button = cancelButton(window);
    else
        button = mnemonicButton(window, key);
    if (!button)
        return false;
    if (overriding) {
        // Accepted: no shortcut takes the key; it comes back as a key press.
        key->accept();
        return true;
    }
    // Focus moves to the button before the click, as it would with the mouse.
    button->setFocus(Qt::ShortcutFocusReason);
    button->click();
    return true;
}

bool MdiFrmMain::eventFilter(QObject* watched, QEvent* event) {
    // Each key arrives twice. The ShortcutOverride pass accepts the key so that menu and window
    // shortcuts do not take it; the KeyPress pass then does the action. Both passes must reach the
    // same decision, which is why Ctrl+F4 and workWindowKey both branch on this flag.
    const bool overriding = event->type() == QEvent::ShortcutOverride;
    if (overriding || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (QMdiSubWindow* frame = activeFrameHolding(watched)) {
            if (key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_F4)) {
                if (overriding)
                    key->accept();
                else
                    mnuWindowClose_Click();
                return true;
            }
            if (workWindowKey(frame, key, overriding))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------ placement

void MdiFrmMain::RestorePlacement() {
    const QString path = m_session.workstation.configPath;
    const auto read = [&](const char* key) {
        return core::ReadIniValue(QStringLiteral("MainWindow"), QString::fromLatin1(key), path)
            .trimmed();
    };
    // All four values must parse as integers; a missing or garbled one keeps the default size and
    // position.
    bool ok[4] = {};
    const QRect saved(read("left").toInt(&ok[0]), read("top").toInt(&ok[1]),
                      read("width").toInt(&ok[2]), read("height").toInt(&ok[3]));
    // A place on a screen that is no longer there is forgotten.
    if (std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) &&
        saved.width() >= 200 && saved.height() >= 150 &&
        QGuiApplication::screenAt(saved.center())) {
        resize(saved.size());
        move(saved.topLeft());
    }
    // The maximised state is applied even when the stored rectangle was rejected.
    if (read("maximized") == QLatin1String("1"))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MdiFrmMain::SavePlacement() {
    const QString path = m_session.workstation.configPath;
    // The position is the frame's, as move() takes it; a maximized window keeps its normal one.
    const QRect place =
        isMaximized() && normalGeometry().isValid() ? normalGeometry() : QRect(pos(), size());
    const std::pair<const char*, int> values[] = {
        {"left", place.x()},
        {"top", place.y()},
        {"width", place.width()},
        {"height", place.height()},
        {"maximized", isMaximized() ? 1 : 0},
    };
    // Each value is written under its own key in the MainWindow section, where RestorePlacement
    // reads it back.
    for (const auto& [key, value] : values)
        core::WriteIniValue(QStringLiteral("MainWindow"), QString::fromLatin1(key),
                            QString::number(value), path);
}

void MdiFrmMain::mnuHelpExp_Click() {
    openLocalHelp();
}

void MdiFrmMain::mnuHelpOnLine_Click() {
    // Without a browser (or a network) the help beside the program still helps.
    if (!ui::launcher().open(OnlineHelpAddress(m_session.workstation.configPath)))
        openLocalHelp();
}

void MdiFrmMain::openLocalHelp() {
    const QString page = core::applicationFolder() + QStringLiteral("/index.htm");
    if (ui::launcher().open(page))
        return;
    // Nothing on this workstation opens it: say where it is, so it can be read some other way.
    ui::msgBox(this, ui::msgText(m_session, kMsgHelpNotOpened).arg(QDir::toNativeSeparators(page)),
               windowTitle(), ui::MsgIcon::Information);
}

void MdiFrmMain::mnuLogOut_Click() {
    // This flag selects both the question closeEvent asks and what happens once the window has
    // closed.
    m_session.flags.loggingOut = true;
    close();
}

void MdiFrmMain::mnuStarExit_Click() {
    m_session.flags.loggingOut = false;
    close();
}

void MdiFrmMain::closeEvent(QCloseEvent* event) {
    core::ShellFlags& s = m_session.flags;
    // When programEnded is set, the window closes without asking and without saving its placement.
    if (s.programEnded) {
        event->accept();
        return;
    }
    // Logging out and exiting each ask their own question.
    const int question = s.loggingOut ? 289 : 290;
    ui::MsgResult answer = ui::MsgResult::Cancel;
    // If the question cannot be shown, the answer stays Cancel, so the window stays open once the
    // error has been shown.
    try {
        answer = ui::ShowMsgById(m_session, this, question, ui::MsgIcon::Question,
                                 ui::MsgButtons::OkCancel, ui::MsgResult::Cancel);
    } catch (const data::DbError& error) {
        ui::msgBox(this, ui::dbErrorText(m_session, error), windowTitle(), ui::MsgIcon::Critical);
    }
    if (answer != ui::MsgResult::Ok) {
        event->ignore();
        return;
    }
    // From here the close goes ahead: the placement is saved while the window still has its
    // geometry, the alert timer stops, and the shared pointer is cleared so mainWindow builds a
    // new window.
    event->accept();
    SavePlacement();
    Timer1->stop();
    if (openMainWindow == this)
        openMainWindow = nullptr;
    if (s.loggingOut) {
        // The next user signs in afresh: the one leaving takes his own link with him.
        m_session.endUserLink();
        showLoginWindow(m_session);
    } else
        endProgram(m_session, 0);
}

// ------------------------------------------------------------------------------------- alert

void MdiFrmMain::setInterval() {
    // The start reading is written to the workstation settings with 3 decimals, so Timer1_Timer
    // can recover it when m_alertStart is 0.
    if (m_session.flags.belowSafety) {
        Timer1->start(100);
        m_alertStart = timerReading();
        core::WriteIniValue(QStringLiteral("runtime"), QStringLiteral("bgTimer"),
                            QString::number(m_alertStart, 'f', 3),
                            m_session.workstation.configPath);
    } else {
        Timer1->stop();
        // With nothing below safety, the picture goes back to dim and the button is disabled at
        // once.
        SetButtonImage(4, kImageWarningDim);
        m_buttons[4]->setEnabled(false);
    }
}

void MdiFrmMain::Timer1_Timer() {
    const bool belowSafety = m_session.flags.belowSafety;
    if (!belowSafety)
        Timer1->stop();
    m_blink = !m_blink;
    // Each tick swaps the dim and lit pictures, so at 100 ms the button blinks five times a
    // second.
    SetButtonImage(4, m_blink ? kImageWarningDim : kImageWarningLit);
    if (belowSafety) {
        // 0 means the start is unknown; the stored reading is used, and when that is also missing
        // or 0, the current one.
        if (m_alertStart == 0) {
            m_alertStart = core::ReadIniValue(QStringLiteral("runtime"), QStringLiteral("bgTimer"),
                                              m_session.workstation.configPath)
                               .trimmed()
                               .toDouble();
            if (m_alertStart == 0)
                m_alertStart = timerReading();
        }
        // Midnight sets the reading back to 0, so an alert started just before keeps blinking.
        if (timerReading() - 1 <= m_alertStart) {
            // Within one second of the start the button keeps blinking and both entries stay
            // enabled. For example, with a start at 36000.000, a tick at 36000.900 tests
            // 35999.900, which is not past the start.
            m_buttons[4]->setEnabled(true);
            mnuWarning->setEnabled(true);
        } else {
            // A tick at 36001.100 tests 36000.100, which is past the start, so the picture is left
            // lit and blinking stops.
            SetButtonImage(4, kImageWarningLit);
            Timer1->stop();
        }
    } else {
        m_buttons[4]->setEnabled(false);
        mnuWarning->setEnabled(false);
    }
}

// ------------------------------------------------------------------------------------ access

MdiFrmMain* mainWindow(core::Session& session) {
    // Creates and loads a window only on the first call or after the previous one was deleted on
    // close; later calls return the same window without loading it again.
    if (!openMainWindow) {
        openMainWindow = new MdiFrmMain(session);
        openMainWindow->MDIForm_Load();
    }
    return openMainWindow;
}

// Returns null when no main window is open and never creates one.
MdiFrmMain* existingMainWindow() {
    return openMainWindow;
}

} // namespace shell
