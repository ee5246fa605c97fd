/*
 * Checks the text lookups against tb_lang rows and message texts in the test database.
 * LoadCaptions is given a window whose objectName selects its rows; each control is matched to
 * ctrlname by its objectName, and tab pages are matched as name_index. msgText looks up a message
 * number in the session's current language, and ShowMsgById shows that text under its parent
 * window's title. The last test runs every message id the client uses through all three languages.
 */
#include "TestSupport.h"

#include "data/DbError.h"
#include "session/Session.h"
#include "ui/Texts.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <vector>

namespace {

class TextsTest : public testsupport::DbTest {};

// A small window with one control of each captioned kind.
struct CaptionedWindow {
    // The window is declared first, so it exists before the members below are created as its
    // children, and it deletes them when it is destroyed.
    QWidget window;
    QLabel* label = new QLabel(QStringLiteral("design label"), &window);
    QPushButton* button = new QPushButton(QStringLiteral("design button"), &window);
    QPushButton* twin = new QPushButton(QStringLiteral("design twin"), &window);
    QTabWidget* tabs = new QTabWidget(&window);
    QMenu* menu = new QMenu(&window);
    QAction* action = menu->addAction(QStringLiteral("design action"));

    CaptionedWindow() {
        // These object names are the keys that LoadCaptions matches against formname and ctrlname.
        window.setObjectName(QStringLiteral("FrmCaptionTest"));
        window.setWindowTitle(QStringLiteral("design title"));
        label->setObjectName(QStringLiteral("lblName"));
        button->setObjectName(QStringLiteral("cmdSave"));
        twin->setObjectName(QStringLiteral("cmdTwin"));
        tabs->setObjectName(QStringLiteral("SSTab1"));
        for (int i = 0; i < 3; ++i)
            tabs->addTab(new QWidget, QStringLiteral("design tab %1").arg(i));
        action->setObjectName(QStringLiteral("mnuTest"));
    }
};

TEST_F(TextsTest, CaptionsComeFromTheWindowsOwnRows) {
    // The rows cover the window's own title (ctrlname equal to formname), a NULL chs text, tab
    // pages 0 and 2 only, two rows for cmdTwin, and a FrmOther row for lblName that must not apply
    // here. The expected values come from the chs column.
    testsupport::adminSql(QStringLiteral("insert into tb_lang(id,eng,chs,formname,ctrlname) values"
                                         "(90001,'Title','标题','FrmCaptionTest','FrmCaptionTest'),"
                                         "(90002,'Name','名称','FrmCaptionTest','lblName'),"
                                         "(90003,'Save',null,'FrmCaptionTest','cmdSave'),"
                                         "(90004,'T0','入库','FrmCaptionTest','SSTab1_0'),"
                                         "(90005,'T2','调整','FrmCaptionTest','SSTab1_2'),"
                                         "(90006,'A','重复一','FrmCaptionTest','cmdTwin'),"
                                         "(90007,'B','重复二','FrmCaptionTest','cmdTwin'),"
                                         "(90008,'M','菜单','FrmCaptionTest','mnuTest'),"
                                         "(90009,'X','别的窗口','FrmOther','lblName')"));
    CaptionedWindow w;
    ui::LoadCaptions(session, &w.window);
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("标题"));
    EXPECT_EQ(w.label->text(), QStringLiteral("名称"));
    EXPECT_EQ(w.button->text(), QString());                   // NULL text: empty caption
    // When two rows match one control, neither is applied and the design caption stays.
    EXPECT_EQ(w.twin->text(), QStringLiteral("design twin")); // two rows: unchanged
    EXPECT_EQ(w.tabs->tabText(0), QStringLiteral("入库"));
    // Page 1 has no row, so it keeps its design text, while pages 0 and 2 around it change.
    EXPECT_EQ(w.tabs->tabText(1), QStringLiteral("design tab 1"));
    EXPECT_EQ(w.tabs->tabText(2), QStringLiteral("调整"));
    EXPECT_EQ(w.action->text(), QStringLiteral("菜单"));
}

TEST_F(TextsTest, WindowWithoutRowsKeepsDesignCaptions) {
    CaptionedWindow w;
    // The trailing quote ensures that no rows match and that a quote in the form name does not
    // break the lookup.
    w.window.setObjectName(QStringLiteral("FrmNoRows'"));
    ui::LoadCaptions(session, &w.window);
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("design title"));
    EXPECT_EQ(w.label->text(), QStringLiteral("design label"));
}

TEST_F(TextsTest, MessagesAreLookedUpByNumberInTheCurrentLanguage) {
    // Message 283 is read in each of the three language indexes, and the text changes with
    // setLangIndex.
    session.setLangIndex(2);
    EXPECT_EQ(ui::msgText(session, 283), QStringLiteral("请输入用户名！"));
    session.setLangIndex(1);
    EXPECT_EQ(ui::msgText(session, 283), QStringLiteral("Please enter the user name!"));
    session.setLangIndex(3);
    EXPECT_EQ(ui::msgText(session, 283), QStringLiteral("請輸入用戶名！"));
    session.setLangIndex(2);
    // An id with no text gives its number in brackets, not an empty string.
    EXPECT_EQ(ui::msgText(session, 999), QStringLiteral("[999]")) << "a missing text shows its id";

    QWidget window;
    window.setWindowTitle(QStringLiteral("入库"));
    // ShowMsgById takes the message box title from the parent window.
    ui::ShowMsgById(session, &window, 296, ui::MsgIcon::Exclamation);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("入库"));
    EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 296));
}

TEST_F(TextsTest, EveryMessageTheClientUsesHasTextInAllThreeLanguages) {
    const int ids[] = {283, 284, 286, 287, 288, 289, 290, 292,  293,  294,  295, 296, 301,
                       302, 303, 304, 305, 306, 307, 308, 309,  310,  311,  313, 314, 319,
                       322, 362, 363, 364, 474, 475, 476, 479,  481,  482,  483, 503, 504,
                       505, 506, 507, 508, 509, 510, 541, 9130, 9131, 9132, 9133};
    std::vector<int> used(std::begin(ids), std::end(ids));
    // The query windows' shared texts, the preview's page line and the search's busy text.
    for (int id = 9300; id <= 9329; ++id)
        used.push_back(id);
    for (int id : used) {
        for (short lang : {short(1), short(2), short(3)}) {
            session.setLangIndex(lang);
            // trimmed() makes a text that holds only whitespace count as missing.
            EXPECT_FALSE(ui::msgText(session, id).trimmed().isEmpty()) << id << " lang " << lang;
        }
    }
}

} // namespace
