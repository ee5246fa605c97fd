#include "MainFixture.h"

#include "DrWarning.h"
#include "base/IniFile.h"
#include "ui/Dialogs.h"
#include "ui/QtLanguage.h"
#include "ui/Widgets.h"
#include "ui/WorkWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using testsupport::child;

using namespace testsupport;

namespace {

// The items the window menu lists after its own commands: a divider and one per open window.
QList<QAction*> windowListItems(const QMenu& menu) {
    QList<QAction*> items = menu.actions();
    const auto close = std::find_if(items.begin(), items.end(), [](const QAction* item) {
        return item->objectName() == QLatin1String("mnuWindowClose");
    });
    return items.mid(close == items.end() ? items.size() : close - items.begin() + 1);
}

class WorkWindowsTest : public MainFixture {
protected:
    shell::MdiFrmMain* activeMain() {
        shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
        // Small enough for the off-screen display, so that nothing is moved to fit.
        main->setGeometry(40, 40, 700, 500);
        QApplication::setActiveWindow(main);
        EXPECT_TRUE(QTest::qWaitForWindowActive(main));
        return main;
    }

    static QWidget* open(const char* kind) {
        QWidget* window = ui::openWorkWindow(QString::fromLatin1(kind));
        QApplication::processEvents();
        return window;
    }

    static QPoint frameCentre(const QWidget* window) { return window->frameGeometry().center(); }

    // Goes through the key handling a clerk's key press takes (shortcuts first).
    static void press(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        focus->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(focus, key, modifiers);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Alt+S in the stock-in window presses its own 保存(S) and leaves the 设置(S) menu closed.
TEST_F(WorkWindowsTest, WorkWindowMnemonicWinsOverTheMainMenu) {
    shell::MdiFrmMain* main = activeMain();
    QWidget* stockIn = open("FrmPtIN");
    ASSERT_NE(stockIn, nullptr);
    auto* save = stockIn->findChild<QPushButton*>(QStringLiteral("cmdSave"));
    ASSERT_NE(save, nullptr);
    ASSERT_EQ(QKeySequence::mnemonic(save->text()), QKeySequence(Qt::ALT | Qt::Key_S));
    ASSERT_EQ(QKeySequence::mnemonic(child<QAction>(*main, "mnuSysConfg")->text()),
              QKeySequence(Qt::ALT | Qt::Key_S));
    QSignalSpy pressed(save, &QPushButton::clicked);
    auto* quantity = stockIn->findChild<QLineEdit*>(QStringLiteral("txtQty"));

    press(quantity, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the settings menu stays shut";
    EXPECT_EQ(quantity->text(), QString()) << "the key typed nothing";
}

// Esc presses the active window's cancel button; Ctrl+F4 closes the active window of any kind.
TEST_F(WorkWindowsTest, EscapeAndCtrlF4CloseTheActiveWorkWindow) {
    shell::MdiFrmMain* main = activeMain();
    QPointer<QWidget> rates = open("FrmSettingRate");
    QPointer<QWidget> stockIn = open("FrmPtIN");
    ASSERT_TRUE(rates && stockIn);
    ASSERT_EQ(main->activeWorkWindow(), stockIn.data());

    press(stockIn->findChild<QLineEdit*>(QStringLiteral("txtQty")), Qt::Key_Escape, {});
    EXPECT_FALSE(stockIn) << "Esc closed the stock-in window";
    ASSERT_TRUE(rates);
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(rates->parentWidget()));

    press(rates->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::Key_F4,
          Qt::ControlModifier);
    EXPECT_FALSE(rates) << "Ctrl+F4 closed the rate window";
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(main->isVisible());
}

// The window menu lists every open work window by caption, checks the active one and activates
// the one chosen; windows that open at the same place cascade.
TEST_F(WorkWindowsTest, WindowMenuListsOpenWindowsAndNewWindowsCascade) {
    shell::MdiFrmMain* main = activeMain();
    QWidget* stockIn = open("FrmPtIN");
    QWidget* stockOut = open("FrmPtOUT");
    ASSERT_TRUE(stockIn && stockOut);
    const QPoint first = stockIn->parentWidget()->pos();
    const QPoint second = stockOut->parentWidget()->pos();
    EXPECT_GT(second.x(), first.x());
    EXPECT_GT(second.y(), first.y());

    QMenu* menu = child<QAction>(*main, "mnuWindow")->menu();
    emit menu->aboutToShow();
    QStringList listed;
    QAction* firstItem = nullptr;
    for (QAction* item : windowListItems(*menu)) {
        if (item->isSeparator())
            continue;
        listed << item->text() + (item->isChecked() ? QStringLiteral(" *") : QString());
        if (!firstItem)
            firstItem = item;
    }
    EXPECT_EQ(listed, (QStringList{QStringLiteral("&1 ") + stockIn->windowTitle(),
                                   QStringLiteral("&2 ") + stockOut->windowTitle() +
                                       QStringLiteral(" *")}));
    ASSERT_NE(firstItem, nullptr);
    firstItem->trigger();
    EXPECT_EQ(main->activeWorkWindow(), stockIn);

    // Shown again after a window closed: the list follows.
    ui::closeWorkWindow(stockOut);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    emit menu->aboutToShow();
    EXPECT_EQ(windowListItems(*menu).size(), 2) << "one divider and one window";
    EXPECT_EQ(child<QAction>(*main, "mnuWindowClose")->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_F4));
}

// Size and place of the main window survive a log-out in Config.ini.
TEST_F(WorkWindowsTest, MainWindowPlacementIsRemembered) {
    shell::MdiFrmMain* main = activeMain();
    main->setGeometry(60, 50, 640, 420);
    QApplication::processEvents();
    const QPoint framePlace = main->frameGeometry().topLeft();
    dialogs.answer(ui::MsgResult::Ok);
    child<QAction>(*main, "mnuLogOut")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(shell::existingMainWindow(), nullptr);

    shell::MdiFrmMain* next = login(QStringLiteral("admin"), 1);
    EXPECT_EQ(next->size(), QSize(640, 420));
    EXPECT_EQ(next->frameGeometry().topLeft(), framePlace);
}

// Message boxes open centred on the main window, also for a window still loading, and their
// standard buttons speak the interface language.
TEST_F(WorkWindowsTest, MessageBoxesCentreOnTheMainWindowWithButtonsInTheInterfaceLanguage) {
    shell::MdiFrmMain* main = activeMain();
    QWidget* rates = open("FrmSettingRate");
    ASSERT_NE(rates, nullptr);
    ASSERT_TRUE(ui::useQtLanguage(2)) << "Qt's Chinese catalogue is installed";
    const ui::MessageRequest question{QStringLiteral("确实要退出系统吗？"),
                                      QStringLiteral("KorvaneV5.0 Client"),
                                      ui::MsgIcon::Question,
                                      ui::MsgButtons::OkCancel,
                                      ui::MsgResult::Cancel,
                                      {}};

    QWidget loading; // a window not shown yet, as one that is still loading
    for (QWidget* parent : {rates, &loading, static_cast<QWidget*>(nullptr)}) {
        std::unique_ptr<QMessageBox> box = ui::newMessageBox(parent, question);
        box->show();
        QApplication::processEvents();
        EXPECT_LE((frameCentre(box.get()) - frameCentre(main)).manhattanLength(), 4);
        EXPECT_EQ(box->button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
        EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
        if (parent == rates) {
            const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
            if (!folder.isEmpty()) {
                EXPECT_TRUE(box->grab().save(QDir(folder).filePath("MessageBoxChs.png")));
            }
        }
    }
    ASSERT_TRUE(ui::useQtLanguage(3));
    auto traditional = ui::newMessageBox(rates, question);
    EXPECT_EQ(traditional->button(QMessageBox::Ok)->text(), QStringLiteral("確定"));
    ui::useQtLanguage(1);
    auto english = ui::newMessageBox(rates, question);
    EXPECT_EQ(english->button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
    ui::useQtLanguage(2);
}

// A window larger than the screen, or placed off it, is brought onto the screen whole; the report
// preview goes through it when it opens.
TEST_F(WorkWindowsTest, ReportPreviewAndOversizedWindowsFitTheScreen) {
    const struct {
        QRect asked;
    } cases[] = {
        {QRect(0, 0, 3000, 2500)}, {QRect(5000, 4000, 300, 200)}, {QRect(-900, 10, 600, 400)}};
    for (const auto& c : cases) {
        QWidget window;
        window.setGeometry(c.asked);
        window.show();
        QApplication::processEvents();
        ui::fitOnScreen(&window);
        const QRect screen = window.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(window.frameGeometry())) << c.asked.x() << "," << c.asked.y();
    }

    postLowPart(1);
    shell::MdiFrmMain* main = activeMain();
    QWidget* preview = shell::showDrWarning(session, main);
    ASSERT_NE(preview, nullptr);
    QApplication::processEvents();
    // The preview's own layout sets its least width; its height always fits.
    const QRect screen = preview->screen()->availableGeometry();
    EXPECT_GE(preview->frameGeometry().top(), screen.top());
    EXPECT_LE(preview->frameGeometry().bottom(), screen.bottom());
    delete preview;
}

} // namespace

namespace {

// The frame a work window lives in.
QMdiSubWindow* frameOf(QWidget* window) {
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

// Each kind opens at a size its contents fit and comes back where and as large as it was left.
TEST_F(WorkWindowsTest, EachKindOpensAtAUsefulSizeAndReopensWhereItWasLeft) {
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    main->setGeometry(20, 20, 1200, 860);
    QApplication::processEvents();
    const QSize area = main->mdiArea()->viewport()->size();
    // The size each kind asks for: a form its layout's, a list as much as its columns need.
    const std::pair<const char*, QSize> kinds[] = {
        {"FrmPtIN", QSize()},
        {"FrmPtSchListMH", QSize(ui::twips(16000), ui::twips(8000))},
        {"FrmUserRight", QSize(720, 380)},
    };
    for (const auto& [kind, declared] : kinds) {
        SCOPED_TRACE(kind);
        QPointer<QWidget> window = open(kind);
        QMdiSubWindow* frame = frameOf(window);
        ASSERT_NE(frame, nullptr);
        // Within the work area, never a frame cut short of what the window needs.
        const QSize wanted = window->sizeHint().expandedTo(declared).boundedTo(area);
        EXPECT_GE(window->width(), wanted.width() * 9 / 10);
        EXPECT_GE(window->height(), wanted.height() * 9 / 10);

        const QRect left(QPoint(30, 25), frame->size() + QSize(40, 30));
        frame->setGeometry(left);
        QApplication::processEvents();
        ASSERT_TRUE(ui::closeWorkWindow(window));
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(window);
        EXPECT_EQ(core::ReadIniValue(QStringLiteral("WorkWindows"), QString::fromLatin1(kind),
                                     session.workstation.configPath),
                  QStringLiteral("%1,%2,%3,%4")
                      .arg(left.x())
                      .arg(left.y())
                      .arg(left.width())
                      .arg(left.height()))
            << "kept in this workstation's Config.ini";

        QWidget* again = open(kind);
        ASSERT_NE(frameOf(again), nullptr);
        EXPECT_EQ(frameOf(again)->geometry(), left);
        ui::closeWorkWindow(again);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
