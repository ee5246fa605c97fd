#pragma once

#include <QHash>
#include <QIcon>
#include <QMainWindow>

#include "session/Session.h"

#include <array>
#include <functional>

class QAction;
class QKeyEvent;
class QMdiSubWindow;
class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;

namespace shell {

// The main frame: menus by role, toolbar, status bar and the safety-stock alert; every work
// window is an MDI child of it.
class MdiFrmMain final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MdiFrmMain)

public:
    explicit MdiFrmMain(core::Session& session, QWidget* parent = nullptr);
    ~MdiFrmMain() override;

    void MDIForm_Load();
    // Checks the language's menu item and sets the toolbar tool tips in that language.
    void MnuTolbar(short lang);
    // Starts or stops the safety-stock warning from belowSafety.
    void setInterval();

    QMdiArea* mdiArea() const { return m_mdiArea; }
    // The work window of the active frame inside the main window, or null.
    QWidget* activeWorkWindow() const;
    // Where a work window that asked for `preferred` opens: there, or one step below and to the
    // right of the window already there, so that windows opened one after another stay visible.
    QPoint cascadePlace(const QMdiSubWindow* added, QPoint preferred) const;

    // Toolbar buttons by their index (1 Add, 2 unused, 3 Find, 4 Warning).
    QAction* toolbarButton(int index) const;
    // Index in imlToolbarIcons of the picture the button shows.
    int toolbarImage(int index) const;
    // Status-bar panels 1 to 3.
    QString panelText(int panel) const;
    bool blinkState() const { return m_blink; }
    // Seconds since midnight when the alert started; 0 when not set.
    double alertStart() const { return m_alertStart; }

    // Shows the logged-in user's id in the status bar.
    void ShowCurrentUser();
    // A passing note over the status bar's first panel; the panels come back after it.
    void showStatusNote(const QString& text);
    QString statusNote() const;

    // The picture `image` of imlToolbarIcons (null when there is none).
    QIcon toolbarIcon(int image) const { return imlToolbarIcons.value(image); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // --- handlers
    void mnuInfoInput_Click();
    void mnuInfoSchEditDel_Click();
    void mnuInData_Click();
    void mnuInSch_Click();
    void mnuOutData_Click();
    void mnuOutSch_Click();
    void mnuBackData_Click();
    void mnuBackSch_Click();
    void mnuAdjustData_Click();
    void mnuAdjustSch_Click();
    void mnuStkStakLeft_Click();
    void MnuStkStatnn_Click();
    void mnuMoneyTotalSch_Click();
    void mnuMoneyListSch_Click();
    void mnuWarning_Click();
    void mnuUserRight_Click();
    void mnuRgTime_Click();
    void mnuExchange_Click();
    void mnuLedgerCheck_Click();
    void mnuAudit_Click();
    void mnuchgPwd_Click();
    void mnuLang1_Click();
    void mnuLang2_Click();
    void mnuLang3_Click();
    void mnuWindow0_Click();
    void mnuWindow1_Click();
    void mnuWindow2_Click();
    void mnuWindowClose_Click();
    void mnuHelpExp_Click();
    void mnuHelpOnLine_Click();
    void mnuLogOut_Click();
    void mnuStarExit_Click();
    void Toolbar1_ButtonClick(int index);
    void Timer1_Timer();

    // --- controls
    QToolBar* Toolbar1 = nullptr;
    QHash<int, QIcon> imlToolbarIcons;
    QStatusBar* StatusBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

    QAction* mnuInfoMgr = nullptr;
    QAction* mnuInfoInput = nullptr;
    QAction* mnuInfoSchEditDel = nullptr;
    QAction* mnuBar001 = nullptr;
    QAction* mnuInfoEditDel = nullptr;

    QAction* SysManager = nullptr;
    QAction* mnuInData = nullptr;
    QAction* mnuInSch = nullptr;
    QAction* mnubar002 = nullptr;
    QAction* mnuINEditDel = nullptr;
    QAction* mnuBar1000 = nullptr;
    QAction* mnuOutData = nullptr;
    QAction* mnuOutSch = nullptr;
    QAction* mnubar004 = nullptr;
    QAction* mnuOutEditDel = nullptr;
    QAction* mnuBar101 = nullptr;
    QAction* mnuBackData = nullptr;
    QAction* mnuBackSch = nullptr;
    QAction* mnubar003 = nullptr;
    QAction* mnuBackEditDel = nullptr;
    QAction* mnuBar1001 = nullptr;
    QAction* mnuAdjustData = nullptr;
    QAction* mnuAdjustSch = nullptr;
    QAction* mnubar005 = nullptr;
    QAction* mnuAdjustEditDel = nullptr;

    QAction* MnuStkStat = nullptr;
    QAction* mnuStkStakLeft = nullptr;
    QAction* MnuStkStatnn = nullptr;
    QAction* mnubar0101 = nullptr;
    QAction* mnuMoneyTotalSch = nullptr;
    QAction* mnuMoneyListSch = nullptr;
    QAction* mnubar0105 = nullptr;
    QAction* mnuWarning = nullptr;

    QAction* mnuSysConfg = nullptr;
    QAction* mnuUserRight = nullptr;
    QAction* mnuRgTime = nullptr;
    QAction* mnuExchange = nullptr;
    QAction* mnuLedgerCheck = nullptr;
    QAction* mnuAudit = nullptr;
    QAction* mnubar0022 = nullptr;
    QAction* mnuchgPwd = nullptr;
    QAction* mnuBar100 = nullptr;
    QAction* mnuSafStore = nullptr;
    QAction* mnubar11 = nullptr;
    QAction* mnuLanguage = nullptr;
    QAction* mnuLang1 = nullptr;
    QAction* mnuLang2 = nullptr;
    QAction* mnuLang3 = nullptr;

    QAction* mnuWindow = nullptr;
    QAction* mnuWindow0 = nullptr;
    QAction* mnuWindow1 = nullptr;
    QAction* mnuWindow2 = nullptr;
    QAction* mnuWindowClose = nullptr;
    // One item per open work window, rebuilt each time the menu opens.
    QList<QAction*> windowListItems;

    QAction* mnuHelp = nullptr;
    QAction* mnuHelpExp = nullptr;
    QAction* mnuHelpOnLine = nullptr;
    QAction* mnustr2 = nullptr;
    QAction* mnuLogOut = nullptr;
    QAction* mnubar21 = nullptr;
    QAction* mnuStarExit = nullptr;

    void openLocalHelp();
    // The language command: the session, Qt's own texts, every open window and Config.ini.
    void ChooseLanguage(short lang);
    // Captions, tool tips and status bar of the main window in the session's language.
    void RetranslateMain();
    void BuildMenus();
    void BuildToolbar();
    void BuildStatusBar();
    void ApplyRoleMenus();
    void ToolbarAction(int index);
    void ShowStatusUser();
    void SetButtonImage(int index, int image);
    void ArrangeChildren(int arrangement);
    void ShowListWindow(short mode);
    void FillWindowList();
    void RestorePlacement();
    void SavePlacement();
    // The active work window's frame when `watched` is inside it.
    QMdiSubWindow* activeFrameHolding(QObject* watched) const;
    bool workWindowKey(QMdiSubWindow* frame, QKeyEvent* key, bool overriding);

    core::Session& m_session;
    QMdiArea* m_mdiArea = nullptr;
    QMenu* m_windowMenu = nullptr;
    std::array<QAction*, 5> m_buttons{}; // 1-based
    std::array<int, 5> m_buttonImages{};
    std::array<QLabel*, 4> m_panels{}; // 1-based
    QString m_loginStamp;
    bool m_blink = false;
    double m_alertStart = 0;
};

// The main window, created for the session and loaded on first use.
MdiFrmMain* mainWindow(core::Session& session);
// The main window if it exists, without creating it.
MdiFrmMain* existingMainWindow();

// Seconds since midnight on the client's clock: the alert's timer reading.
double timerReading();

} // namespace shell
