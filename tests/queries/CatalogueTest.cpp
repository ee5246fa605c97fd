/*
 * Tests the part catalogue search window against the fixture's four parts. The tests cover each
 * filter and its checkbox, the order of the input checks, the cleaning of typed text, the grid
 * captions and column widths when nothing is found, and the double-click that hands a picked part
 * number to a posting window. FakeStockOutWindow plays the posting window through the
 * PartPickTarget interface. open() builds a WindowRequest whose pickCaller names the kind of
 * window to pick for. doubleClickPart finds a part's row and double-clicks it. Messages the window
 * shows are captured in `dialogs`, so tests read their text and icon.
 */
#include "QueryFixture.h"
#include "ui/Widgets.h"
#include "ui/WorkWindows.h"

#include "Startup.h"
#include "ledger/FrmPtNewIN.h"
#include "queries/FrmSchInfoINa.h"
#include "session/Session.h"
#include "ui/PartPick.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using testsupport::child;
using testsupport::click;

using queries::FrmSchInfoINa;
using querytest::gridColumn;

namespace {

// Stands in for the stock-out posting window: it receives the picked part number.
class FakeStockOutWindow final : public QWidget, public ui::PartPickTarget {
public:
    // Carries the stock-out window's kind as its object name, the same string the pick test passes
    // as pickCaller.
    FakeStockOutWindow() {
        setObjectName(QStringLiteral("FrmPtOUT"));
        // A second input, so the test can start with focus away from Combo1 and see the pick move
        // it.
        other = new QLineEdit(this);
        Combo1 = new QComboBox(this);
        Combo1->setEditable(true);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(other);
        layout->addWidget(Combo1);
    }
    // The picked number goes into Combo1's edit text, the window is shown, and focus moves to
    // Combo1. The pick test checks both the text and the focus.
    void ReceivePickedPart(const QString& partNo) override {
        Combo1->setEditText(partNo);
        show();
        Combo1->setFocus(Qt::OtherFocusReason);
    }
    QLineEdit* other = nullptr;
    QComboBox* Combo1 = nullptr;
};

class CatalogueTest : public querytest::QueryTest {
protected:
    void SetUp() override {
        QueryTest::SetUp();
        // Loads the fixture parts B2000, C300, D400 and XA12, the full list a search with no
        // filter returns.
        querytest::loadFixture();
    }

    // `pickCaller`: the posting window a double-click picks for (its kind); none from the menu.
    std::unique_ptr<FrmSchInfoINa> open(const QString& pickCaller = {}) {
        // An empty pickCaller opens the window as the menu would. The check is an EXPECT because
        // gtest's ASSERT cannot be used in a function that returns a value.
        ui::WindowRequest request(QStringLiteral("FrmSchInfoINa"));
        request.pickCaller = pickCaller;
        auto window = querytest::openWindow<FrmSchInfoINa>(request);
        EXPECT_TRUE(window);
        return window;
    }

    // Double-clicks the grid row showing this part number.
    static void doubleClickPart(FrmSchInfoINa& window, const QString& partNo) {
        // Finds the row through the part-number column, so the grid's order does not matter.
        const int row = gridColumn(window, 0).indexOf(partNo);
        ASSERT_GE(row, 0);
        QTableView* grid = child<QTableView>(window, "DataGrid1");
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        // A single click selects the row before the double-click, as a mouse user's would.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

// `set` ticks one or more filters and fills their boxes; `parts` is the expected part-number
// column, in grid order.
struct FilterCase {
    const char* name;
    std::function<void(FrmSchInfoINa&)> set;
    QStringList parts;
};

TEST_F(CatalogueTest, EachFilterListsThePartsItSelects) {
    // The cases show how matching works: A1 finds XA12, so a part number matches anywhere inside
    // it. tc finds B2000, and the maker case finds two parts.
    const QList<FilterCase> cases = {
        {"nothing ticked", [](FrmSchInfoINa&) {}, {"B2000", "C300", "D400", "XA12"}},
        {"part number A1 finds XA12",
         [](FrmSchInfoINa& w) {
             child<QCheckBox>(w, "chkPartNo")->setChecked(true);
             child<QComboBox>(w, "Combo1")->setEditText(QStringLiteral("A1"));
         },
         {"XA12"}},
        {"part name",
         [](FrmSchInfoINa& w) {
             child<QCheckBox>(w, "chkPartName")->setChecked(true);
             child<QLineEdit>(w, "txtPartName")->setText(QStringLiteral("轴承"));
         },
         {"XA12"}},
        {"model",
         [](FrmSchInfoINa& w) {
             child<QCheckBox>(w, "chkMchMod")->setChecked(true);
             child<QLineEdit>(w, "txtMchMod")->setText(QStringLiteral("tc"));
         },
         {"B2000"}},
        {"maker",
         [](FrmSchInfoINa& w) {
             child<QCheckBox>(w, "chkPartMkName")->setChecked(true);
             child<QLineEdit>(w, "txtPartMkName")->setText(QStringLiteral("密封"));
         },
         {"B2000", "D400"}},
        {"location",
         [](FrmSchInfoINa& w) {
             child<QCheckBox>(w, "chkLocation")->setChecked(true);
             child<QLineEdit>(w, "txtLocation")->setText(QStringLiteral("C区"));
         },
         {"C300"}},
        {"registered by",
         [](FrmSchInfoINa& w) {
             child<QCheckBox>(w, "chkUser")->setChecked(true);
             querytest::chooseUser(w, QStringLiteral("clerk2"));
         },
         {"C300"}},
        {"registered on one day, up to its last minute only",
         [](FrmSchInfoINa& w) {
             child<QCheckBox>(w, "chkDate")->setChecked(true);
             child<QDateEdit>(w, "DTPicker1")->setDate(QDate(2026, 12, 5));
             child<QDateEdit>(w, "DTPicker2")->setDate(QDate(2026, 12, 5));
         },
         {"B2000"}},
        {"a typed quote is cleaned and matches the stored cleaned name",
         [](FrmSchInfoINa& w) {
             // Two filters together must both hold: the model and maker texts leave D400 alone.
             child<QCheckBox>(w, "chkMchMod")->setChecked(true);
             child<QLineEdit>(w, "txtMchMod")->setText(QStringLiteral("OR-"));
             child<QCheckBox>(w, "chkPartMkName")->setChecked(true);
             child<QLineEdit>(w, "txtPartMkName")->setText(QStringLiteral("恒力"));
         },
         {"D400"}},
    };
    // Each case opens a fresh window so ticks from the previous case do not carry over. The
    // dialogs are cleared afterwards so one case's messages cannot fail the next.
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = open();
        c.set(*window);
        click(*window, "cmdSch");
        EXPECT_TRUE(dialogs.messages.isEmpty())
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(gridColumn(*window, 0), c.parts);
        // The result label carries the row count: for example 2 for the maker case, 4 with nothing
        // ticked.
        EXPECT_EQ(child<QLabel>(*window, "lblResult")->text(),
                  QStringLiteral("找到　%1 条记录.").arg(c.parts.size()));
        dialogs.clear();
    }
}

TEST_F(CatalogueTest, InputChecksRunInTheCataloguesOrderAndCleanOnlySomeBoxes) {
    auto window = open();
    for (QCheckBox* box :
         {child<QCheckBox>(*window, "chkPartNo"), child<QCheckBox>(*window, "chkPartName"),
          child<QCheckBox>(*window, "chkMchMod"), child<QCheckBox>(*window, "chkLocation"),
          child<QCheckBox>(*window, "chkPartMkName"), child<QCheckBox>(*window, "chkUser"),
          child<QCheckBox>(*window, "chkDate")})
        box->setChecked(true);
    // The dates start reversed, so the date check fails last until the final step fixes it.
    child<QDateEdit>(*window, "DTPicker1")->setDate(QDate(2026, 12, 6));
    child<QDateEdit>(*window, "DTPicker2")->setDate(QDate(2026, 12, 5));
    // Each step pairs the message id the next search should show with the edit that clears that
    // check. The first search, with every box ticked and empty, stops on 308. After Combo1 gets
    // A,1 the next stop is 309, so the comma in the part number stops nothing.
    const QList<std::pair<int, std::function<void()>>> steps = {
        {308, [&] { child<QComboBox>(*window, "Combo1")->setEditText(QStringLiteral("A,1")); }},
        {309, [&] { child<QLineEdit>(*window, "txtPartName")->setText(QStringLiteral("a,b")); }},
        {322, [&] { child<QLineEdit>(*window, "txtMchMod")->setText(QStringLiteral("(x)")); }},
        {364, [&] { child<QLineEdit>(*window, "txtLocation")->setText(QStringLiteral("c,d")); }},
        {319, [&] { child<QLineEdit>(*window, "txtPartMkName")->setText(QStringLiteral("e'f")); }},
        {310, [&] { querytest::chooseUser(*window, QStringLiteral("admin")); }},
        {311, [&] { child<QDateEdit>(*window, "DTPicker2")->setDate(QDate(2026, 12, 6)); }},
    };
    for (const auto& [id, fix] : steps) {
        dialogs.clear();
        click(*window, "cmdSch");
        // One message per search: the first failing check stops the search before any later check
        // runs.
        ASSERT_EQ(dialogs.messages.size(), 1) << id;
        EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, id));
        EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Exclamation);
        fix();
    }
    dialogs.clear();
    // With every check satisfied, the search runs and shows no message.
    click(*window, "cmdSch");
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // Cleaned as registration stored the columns: commas and apostrophes, brackets kept.
    EXPECT_EQ(child<QComboBox>(*window, "Combo1")->currentText(), QStringLiteral("A，1"));
    EXPECT_EQ(child<QLineEdit>(*window, "txtMchMod")->text(), QStringLiteral("(x)"));
    EXPECT_EQ(child<QLineEdit>(*window, "txtPartMkName")->text(), QStringLiteral("e’f"));
    EXPECT_EQ(child<QLineEdit>(*window, "txtPartName")->text(), QStringLiteral("a,b"))
        << "the part name is not cleaned";
    EXPECT_EQ(child<QLineEdit>(*window, "txtLocation")->text(), QStringLiteral("c,d"))
        << "the location is not cleaned";
}

TEST_F(CatalogueTest, APartIsFoundByTypingWhatWasRegistered) {
    // Registered through the registration window, with its replacement of , and '.
    ledger::FrmPtNewIN registration(session);
    registration.Form_Load();
    const auto registerPart = [&](const QString& partNo, const QString& name,
                                  const QString& maker) {
        registration.txtPartNo->setText(partNo);
        registration.txtPartName->setText(name);
        registration.txtMkName->setText(maker);
        registration.txtLocation->setText(QStringLiteral("A"));
        registration.cmdSave_Click();
    };
    // The first part has a comma and apostrophes in its name and maker. The second part has an
    // apostrophe in its part number.
    registerPart(QStringLiteral("UI2-A(1)"), QStringLiteral("O'Ring, 20mm"), QStringLiteral("M'k"));
    registerPart(QStringLiteral("O'Ring"), QStringLiteral("密封圈"), QStringLiteral("厂"));

    auto window = open();
    // Each search ticks one box, types the text as a clerk would, and expects exactly one part
    // number.
    const struct {
        QCheckBox* check;
        std::function<void(const QString&)> type;
        const char* typed;
        const char* found;
    } searches[] = {
        {child<QCheckBox>(*window, "chkPartNo"),
         [&](const QString& t) { child<QComboBox>(*window, "Combo1")->setEditText(t); }, "UI2-A(1)",
         "UI2-A(1)"},
        {child<QCheckBox>(*window, "chkPartNo"),
         [&](const QString& t) { child<QComboBox>(*window, "Combo1")->setEditText(t); }, "O'Ring",
         "O’Ring"},
        {child<QCheckBox>(*window, "chkPartName"),
         [&](const QString& t) { child<QLineEdit>(*window, "txtPartName")->setText(t); },
         "O'Ring, 20", "UI2-A(1)"},
        {child<QCheckBox>(*window, "chkPartMkName"),
         [&](const QString& t) { child<QLineEdit>(*window, "txtPartMkName")->setText(t); }, "M'k",
         "UI2-A(1)"},
    };
    for (const auto& search : searches) {
        SCOPED_TRACE(search.typed);
        // Only the box under test stays ticked, so text left from an earlier search does not
        // filter this one.
        for (QCheckBox* box :
             {child<QCheckBox>(*window, "chkPartNo"), child<QCheckBox>(*window, "chkPartName"),
              child<QCheckBox>(*window, "chkPartMkName")})
            box->setChecked(box == search.check);
        // The texts are UTF-8 literals, so they are decoded as UTF-8 before being typed.
        search.type(QString::fromUtf8(search.typed));
        dialogs.clear();
        click(*window, "cmdSch");
        EXPECT_TRUE(dialogs.messages.isEmpty())
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(gridColumn(*window, 0), QStringList{QString::fromUtf8(search.found)});
    }
}

TEST_F(CatalogueTest, ReversedDateRangeStopsTheSearch) {
    auto window = open();
    child<QCheckBox>(*window, "chkDate")->setChecked(true);
    child<QDateEdit>(*window, "DTPicker1")->setDate(QDate(2026, 12, 6));
    child<QDateEdit>(*window, "DTPicker2")->setDate(QDate(2026, 12, 5));
    click(*window, "cmdSch");
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages[0].text, ui::msgText(session, 311));
    // The message takes the window's title as its caption.
    EXPECT_EQ(dialogs.messages[0].title, window->windowTitle());
    // A stopped search leaves Result null and the tab control on tab 0.
    EXPECT_EQ(window->Result(), nullptr);
    EXPECT_EQ(child<QTabWidget>(*window, "SSTab1")->currentIndex(), 0);
}

TEST_F(CatalogueTest, GridShowsTextCaptionsAndFillerEvenWithoutRows) {
    auto window = open();
    child<QCheckBox>(*window, "chkPartNo")->setChecked(true);
    child<QComboBox>(*window, "Combo1")->setEditText(QStringLiteral("NOSUCH"));
    click(*window, "cmdSch");
    const QAbstractItemModel* model = child<QTableView>(*window, "DataGrid1")->model();
    EXPECT_EQ(model->rowCount(), 0);
    // Nine columns with no rows: the window binds the grid to the empty result, so captions and
    // widths are still set.
    ASSERT_EQ(model->columnCount(), 9) << "the catalogue binds its grid even without rows";
    QStringList headers;
    for (int column = 0; column < 9; ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"物品编码", "物品名称", "物品说明", "物品型号", "厂商名称",
                                    "安全库存", "存放位置", "录入日期", "filler"}));
    // Captions() begins with the same nine texts the grid shows as headers.
    EXPECT_EQ(window->Captions().mid(0, 9), headers);
    // The declared widths are minimums.
    EXPECT_GE(child<QTableView>(*window, "DataGrid1")->columnWidth(0), ui::twips(700));
    EXPECT_GE(child<QTableView>(*window, "DataGrid1")->columnWidth(7), ui::twips(1300));
    EXPECT_GE(child<QTableView>(*window, "DataGrid1")->columnWidth(8), ui::twips(800));
    EXPECT_EQ(child<QLabel>(*window, "lblResult")->text(), QStringLiteral("找到　0 条记录."));
}

TEST_F(CatalogueTest, PickFromTheStockOutWindowFillsItsPartBoxAndCloses) {
    FakeStockOutWindow stockOut;
    stockOut.show();
    // Focus starts on the other box, so the focusWidget check proves the pick moved it.
    stockOut.other->setFocus();
    auto owned = open(QStringLiteral("FrmPtOUT"));
    // Ownership passes to Qt: WA_DeleteOnClose deletes the window when it closes itself, and the
    // QPointer turns null then.
    QPointer<FrmSchInfoINa> window(owned.release());
    window->setAttribute(Qt::WA_DeleteOnClose);
    click(*window, "cmdSch");

    doubleClickPart(*window, QStringLiteral("C300"));
    // Delivers the deferred delete so the closed catalogue is gone before the checks.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(stockOut.Combo1->currentText(), QStringLiteral("C300"));
    EXPECT_EQ(stockOut.focusWidget(), stockOut.Combo1);
    EXPECT_TRUE(window.isNull()) << "the catalogue closes itself";
}

TEST_F(CatalogueTest, DoubleClickHandsNothingOverForGuestsOrWithoutACaller) {
    FakeStockOutWindow stockOut;
    stockOut.show();
    // Role 4 with a stock-out caller, then role 1 with no caller. In neither case does the
    // double-click fill the box or close the window, and pickCaller stays as given.
    for (const auto& [role, caller] :
         {std::pair<short, QString>{4, QStringLiteral("FrmPtOUT")}, {1, QString()}}) {
        SCOPED_TRACE(role);
        actAs(QStringLiteral("clerk1"), role);
        auto window = open(caller);
        click(*window, "cmdSch");
        doubleClickPart(*window, QStringLiteral("XA12"));
        EXPECT_TRUE(stockOut.Combo1->currentText().isEmpty());
        EXPECT_EQ(window->pickCaller(), caller);
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(CatalogueTest, GuestCannotExport) {
    // Role 4 is the guest role here; the export command starts disabled for it.
    actAs(QStringLiteral("clerk1"), 4);
    auto window = open();
    EXPECT_FALSE(child<QPushButton>(*window, "cmdExl")->isEnabled());
    click(*window, "cmdSch");
    // A guest can still search and sees all four fixture parts.
    EXPECT_EQ(child<QTableView>(*window, "DataGrid1")->model()->rowCount(), 4);
    // The command refuses a guest even when its button is reached.
    child<QPushButton>(*window, "cmdExl")->setEnabled(true);
    click(*window, "cmdExl");
    // launches.opened stays empty, so the export opened nothing.
    EXPECT_TRUE(launches.opened.isEmpty());
}

} // namespace
