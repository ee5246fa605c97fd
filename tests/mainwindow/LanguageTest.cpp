/*
 * Checks that the main window and every window it opens speak one language whole. A caption must
 * not be empty, English (1) must hold no Han characters, and traditional Chinese (3) must hold no
 * text that tb_lang shows only as simplified. Single-line label and button text must also fit its
 * control's width. SetUp builds the simplified-only set. openEveryWindow opens windows from menus
 * and by kind. judgeEverything then walks the main window, its menus and status panels, and each
 * open window through judgeWindow, judge and judgeFit. Further tests cover the stored choice in
 * Config.ini and screenshots.
 */
#include "MainFixture.h"

#include "base/IniFile.h"
#include "frmLogin.h"
#include "ui/QtLanguage.h"
#include "ui/WorkWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>

using testsupport::child;

using namespace testsupport;

namespace {

// The menu commands that open a window, and the kinds opened only from inside other windows.
const char* const kWindowCommands[] = {
    "mnuInfoInput",   "mnuInfoSchEditDel", "mnuInData",        "mnuInSch",        "mnuOutData",
    "mnuOutSch",      "mnuBackData",       "mnuBackSch",       "mnuAdjustData",   "mnuAdjustSch",
    "mnuStkStakLeft", "MnuStkStatnn",      "mnuMoneyTotalSch", "mnuMoneyListSch", "mnuWarning",
    "mnuUserRight",   "mnuExchange",       "mnuLedgerCheck",   "mnuchgPwd",
};
// Kinds that no menu command opens directly, so they are opened by name through
// ui::openWorkWindow.
const char* const kInnerKinds[] = {"frmAddUser", "FrmPtINEditDel", "FrmPtOutEditDel",
                                   "FrmPtBackEditDel", "FrmPtAdjustEditDel"};

// Labels that show what the program found, empty until there is something to show.
const QSet<QString> kValueLabels{QStringLiteral("lblEffect"),     QStringLiteral("lblResult"),
                                 QStringLiteral("lblRateWords1"), QStringLiteral("lblRateWords2"),
                                 QStringLiteral("picture"),       QStringLiteral("pageView")};

// \p{Han} matches any Han ideograph; the static pattern is compiled once and reused.
bool hasHan(const QString& text) {
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return han.match(text).hasMatch();
}

// The text as the control draws it: a mnemonic's "&" takes no room.
QString drawn(QString text) {
    // Literal "&&" is parked as \x01 so that removing single mnemonic ampersands keeps it, e.g.
    // "Save && E&xit" draws as "Save & Exit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

class LanguageTest : public MainFixture {
protected:
    void SetUp() override {
        MainFixture::SetUp();
        // Simplified texts that read otherwise in traditional Chinese.
        const QStringList rows =
            adminSql(QStringLiteral("select chs, cht from tb_lang where chs <> cht"))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // adminSql returns rows split by newlines with tab-separated columns; a row that does not
        // split into exactly two fields is skipped.
        for (const QString& row : rows) {
            const QStringList pair = row.split(QLatin1Char('\t'));
            if (pair.size() == 2)
                m_simplifiedOnly.insert(pair[0]);
        }
        const QStringList traditional =
            adminSql(QStringLiteral("select cht from tb_lang where cht is not null"))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A simplified text that is also some row's traditional text is valid in both scripts, so
        // it is dropped from the set to avoid false failures.
        for (const QString& text : traditional)
            m_simplifiedOnly.remove(text);
    }

    void TearDown() override {
        // The Qt language outlives the test, so it is reset to 2 before the next test starts.
        ui::useQtLanguage(2);
        MainFixture::TearDown();
    }

    // One caption judged in language `lang`; `where` names it in a failure.
    void judge(short lang, const QString& where, const QString& text) {
        // Whitespace-only counts as empty; language 2 gets only this check.
        EXPECT_FALSE(text.trimmed().isEmpty()) << where.toStdString() << ": empty caption";
        if (lang == 1) {
            EXPECT_FALSE(hasHan(text))
                << where.toStdString() << ": Chinese in English, \"" << text.toStdString() << "\"";
        } else if (lang == 3) {
            EXPECT_FALSE(m_simplifiedOnly.contains(text))
                << where.toStdString() << ": simplified text in traditional, \""
                << text.toStdString() << "\"";
        }
    }

    void judgeFit(const QString& where, const QWidget* control, const QString& text) {
        // Width is measured on the drawn text, so mnemonic ampersands do not count.
        const int needed = control->fontMetrics().horizontalAdvance(drawn(text));
        EXPECT_LE(needed, control->width())
            << where.toStdString() << ": \"" << text.toStdString() << "\" needs " << needed
            << " px, has " << control->width();
    }

    // Every visible caption of a window: its title, labels, buttons, check and option boxes,
    // frames, tabs and, for the main window, its menus.
    void judgeWindow(short lang, QWidget* window) {
        const QString name = window->objectName();
        judge(lang, name, window->windowTitle());
        const QList<QWidget*> controls = window->findChildren<QWidget*>();
        for (QWidget* control : controls) {
            // Controls hidden inside the window, or not on screen at all, are skipped.
            if (!control->isVisibleTo(window) || !control->isVisible())
                continue;
            const QString where = name + QLatin1Char('.') + control->objectName();
            if (auto* label = qobject_cast<QLabel*>(control)) {
                // Value labels, picture labels and status-bar labels are skipped; the status
                // panels are judged in judgeMenus instead.
                if (kValueLabels.contains(label->objectName()) || !label->pixmap().isNull() ||
                    label->objectName().startsWith(QLatin1String("StatusBar1")))
                    continue;
                judge(lang, where, label->text());
                // A wrapping label can use several lines, so only single-line labels must fit
                // their width.
                if (!label->wordWrap())
                    judgeFit(where, label, label->text());
            } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                // Only push buttons, check boxes and option buttons carry captions here; other
                // button kinds are skipped.
                if (!qobject_cast<QPushButton*>(button) && !qobject_cast<QCheckBox*>(button) &&
                    !qobject_cast<QRadioButton*>(button))
                    continue;
                judge(lang, where, button->text());
                judgeFit(where, button, button->text());
            } else if (auto* frame = qobject_cast<QGroupBox*>(control)) {
                // An untitled group box named "frame" is taken as a plain container; any other
                // group box must have a non-empty title.
                if (!frame->title().isEmpty() || frame->objectName() != QLatin1String("frame"))
                    judge(lang, where, frame->title());
            } else if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
                // Each tab is named by its index, e.g. "FrmX.tabs_0", so a failure points at the
                // page.
                for (int t = 0; t < tabs->count(); ++t)
                    judge(lang, where + QStringLiteral("_%1").arg(t), tabs->tabText(t));
            }
        }
    }

    void judgeMenus(short lang, shell::MdiFrmMain* main) {
        const QList<QAction*> actions = main->findChildren<QAction*>();
        for (QAction* action : actions) {
            // Separators, hidden or unnamed actions and mnuWindowList are left out of the caption
            // check.
            if (action->isSeparator() || !action->isVisible() || action->objectName().isEmpty() ||
                action->objectName() == QLatin1String("mnuWindowList"))
                continue;
            // Toolbar buttons show pictures and speak through their tips.
            const bool toolbar = action->objectName().startsWith(QLatin1String("Toolbar1"));
            judge(lang, QStringLiteral("MdiFrmMain.") + action->objectName(),
                  toolbar ? action->toolTip() : action->text());
        }
        // Status panels 1 to 3 are judged like captions.
        for (int panel = 1; panel <= 3; ++panel)
            judge(lang, QStringLiteral("StatusBar1_Panel%1").arg(panel), main->panelText(panel));
    }

    // Opens every window the main window can open, from its menus and from inside them.
    void openEveryWindow(shell::MdiFrmMain* main) {
        for (const char* command : kWindowCommands)
            trigger(*main, QString::fromLatin1(command));
        for (const char* kind : kInnerKinds)
            EXPECT_NE(ui::openWorkWindow(QString::fromLatin1(kind)), nullptr) << kind;
        // Part maintenance needs a part number, so it is opened on P-EQUAL.
        EXPECT_NE(ui::openPartMaintenance(QStringLiteral("P-EQUAL")), nullptr);
        // Pending events run first, so the windows just opened are in place before they are
        // walked.
        QCoreApplication::processEvents();
    }

    // The work windows inside the main window and the previews beside it.
    static QList<QWidget*> openWindows(shell::MdiFrmMain* main) {
        QList<QWidget*> windows;
        // The content widget of each subwindow is taken, not its frame, so judgeWindow sees the
        // window's own name and controls.
        const QList<QMdiSubWindow*> frames = main->mdiArea()->subWindowList();
        for (QMdiSubWindow* frame : frames) {
            if (frame->widget())
                windows << frame->widget();
        }
        const QList<QWidget*> tops = QApplication::topLevelWidgets();
        for (QWidget* top : tops) {
            // Other visible, named top-level windows count as previews; popup menus are left out
            // because their actions are judged in judgeMenus.
            if (top != main && top->isVisible() && !top->objectName().isEmpty() &&
                !qobject_cast<QMenu*>(top))
                windows << top;
        }
        return windows;
    }

    void judgeEverything(short lang, shell::MdiFrmMain* main) {
        judgeWindow(lang, main);
        judgeMenus(lang, main);
        const QList<QWidget*> windows = openWindows(main);
        // At least 20 windows shows that opening them actually worked.
        EXPECT_GE(windows.size(), 20) << "every window opened";
        for (QWidget* window : windows)
            judgeWindow(lang, window);
    }

    QSet<QString> m_simplifiedOnly;
};

// Every window the main window opens, in every language: switched while open and opened afresh.
TEST_F(LanguageTest, EveryWindowSpeaksTheChosenLanguageWhole) {
    loadStockAtOrAboveSafety();
    const struct {
        short lang;
        const char* command;
    } languages[] = {{1, "mnuLang1"}, {3, "mnuLang3"}, {2, "mnuLang2"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.command);
        shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
        main->resize(1280, 900);
        // Opened in one language, switched to another while open.
        openEveryWindow(main);
        // Switching while every window is open checks that open windows retranslate themselves.
        trigger(*main, QString::fromLatin1(l.command));
        QCoreApplication::processEvents();
        EXPECT_EQ(session.langIndex(), l.lang);
        EXPECT_EQ(ui::qtLanguage(), l.lang);
        EXPECT_TRUE(child<QAction>(*main, QString::fromLatin1(l.command))->isChecked());
        judgeEverything(l.lang, main);

        // Opened afresh in the chosen language.
        closeAllWindows();
        main = login(QStringLiteral("admin"), 1);
        main->resize(1280, 900);
        // The new login must keep the language chosen above, not fall back to a default.
        EXPECT_EQ(session.langIndex(), l.lang) << "the main window keeps the session's language";
        openEveryWindow(main);
        judgeEverything(l.lang, main);
        closeAllWindows();

        // The login window is judged on its own, because it is not among the main window's
        // windows.
        QWidget* login = shell::showLoginWindow(session);
        judgeWindow(l.lang, login);
        closeAllWindows();
    }
}

// The choice is remembered in Config.ini and taken at the next start; Simplified Chinese when
// the file names none or one the client does not know.
TEST_F(LanguageTest, TheChoiceIsRememberedForTheNextStart) {
    const QString config = session.workstation.configPath;
    shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
    trigger(*main, QStringLiteral("mnuLang1"));
    // Choosing English writes language=1 under LoginInfo.
    EXPECT_EQ(core::ReadIniValue(QStringLiteral("LoginInfo"), QStringLiteral("language"), config),
              QStringLiteral("1"));
    // The server name must survive, showing that the language write leaves the other keys in
    // place.
    EXPECT_EQ(
        core::ReadIniValue(QStringLiteral("ServerInfo"), QStringLiteral("serverName"), config),
        qEnvironmentVariable("KORVANE_TEST_SERVER"))
        << "the rest of Config.ini stays";
    closeAllWindows();

    // The next start: the login reads the stored choice before it shows.
    session.setLangIndex(2);
    QWidget* login = shell::showLoginWindow(session);
    EXPECT_EQ(session.langIndex(), 1);
    EXPECT_EQ(ui::qtLanguage(), 1);
    // The login's OK button reads "OK", showing the English texts were applied before it showed.
    EXPECT_EQ(child<QPushButton>(*login, "cmdOK")->text(), QStringLiteral("OK"));
    closeAllWindows();

    const struct {
        const char* stored;
        short lang;
    } cases[] = {{"3", 3}, {"2", 2}, {"1", 1}, {"", 2}, {"9", 2}, {"x", 2}};
    for (const auto& c : cases) {
        writeConfig(appFolder.path(),
                    QStringLiteral("language=%1\n").arg(QString::fromLatin1(c.stored)));
        EXPECT_EQ(core::storedLanguage(config), c.lang) << c.stored;
    }
}

// The main window with the part catalogue and the stock-in window, in English and traditional
// Chinese; KORVANE_SCREENSHOT_DIR=docs keeps the pictures.
TEST_F(LanguageTest, PicturesInEnglishAndTraditionalChinese) {
    loadDemoData();
    // When the variable is unset, the pictures are taken and checked but not saved.
    const QString folder = qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
    const struct {
        const char* command;
        const char* suffix;
    } languages[] = {{"mnuLang1", "eng"}, {"mnuLang3", "cht"}};
    for (const auto& l : languages) {
        shell::MdiFrmMain* main = login(QStringLiteral("admin"), 1);
        main->resize(1200, 820);
        trigger(*main, QString::fromLatin1(l.command));
        trigger(*main, QStringLiteral("mnuInfoSchEditDel"));
        QWidget* catalogue = ui::findWorkWindow(QStringLiteral("FrmSchInfoINa"));
        ASSERT_NE(catalogue, nullptr);
        click(*catalogue, QStringLiteral("cmdSch"));
        trigger(*main, QStringLiteral("mnuInData"));
        QWidget* stockIn = ui::findWorkWindow(QStringLiteral("FrmPtIN"));
        ASSERT_NE(stockIn, nullptr);
        // The catalogue above, the stock-in window below it: both whole in the picture.
        catalogue->parentWidget()->setGeometry(0, 0, 1190, 400);
        QWidget* stockInFrame = stockIn->parentWidget();
        stockInFrame->move(0, 405);
        QCoreApplication::processEvents();
        const QImage mainShot = main->grab().toImage();
        // The stock-in window is also grabbed on its own for a separate picture.
        const QImage stockInShot = stockIn->grab().toImage();
        EXPECT_FALSE(mainShot.isNull());
        EXPECT_FALSE(stockInShot.isNull());
        if (!folder.isEmpty()) {
            const QDir docs(folder);
            EXPECT_TRUE(mainShot.save(docs.filePath(
                QStringLiteral("MdiFrmMain_%1.png").arg(QString::fromLatin1(l.suffix)))));
            EXPECT_TRUE(stockInShot.save(docs.filePath(
                QStringLiteral("FrmPtIN_%1.png").arg(QString::fromLatin1(l.suffix)))));
        }
        closeAllWindows();
    }
}

} // namespace
