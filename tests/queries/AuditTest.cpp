/*
 * Checks the audit search window against a live database. The test makes changes through the
 * ledger functions and raw SQL, runs the window's search, and reads the grid's headers and columns
 * to see who changed what, in which record group and on which day. The helpers wrap the window's
 * controls. chooseRecords ticks one of several radio buttons that share one name. search clicks
 * the search command and waits for every row. A second test signs in without the administrator
 * role and expects the search command disabled and a direct read of the audit table to throw.
 */
#include "QueryFixture.h"

#include "ledger/PartMaintenance.h"
#include "ledger/Posting.h"
#include "queries/FrmAuditSch.h"
#include "report/ReportPreview.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTableView>

namespace querytest {
namespace {

using testsupport::child;
using testsupport::click;

// Adds nothing to the query fixture, which supplies the session, the captured dialogs and the
// window helpers these tests use.
class AuditTest : public QueryTest {};

// Column index of the grid's audit columns (the statement's order).
constexpr int kUser = 1;
// Columns 0, 2 and 5 (time, database account, record) are never read by index here.
constexpr int kWhat = 3;
constexpr int kChange = 4;
// kChanges is the readable summary; kOld and kNew hold the raw values behind it.
constexpr int kChanges = 6;
constexpr int kOld = 7;
constexpr int kNew = 8;

// Reads the model's horizontal header captions in column order, so a test can compare the whole
// row or take one caption by its index.
QStringList headers(const queries::FrmAuditSch& window) {
    const QAbstractItemModel* model = child<QTableView>(window, "DataGrid1")->model();
    QStringList texts;
    for (int column = 0; column < model->columnCount(); ++column)
        texts << model->headerData(column, Qt::Horizontal).toString();
    return texts;
}

// The record groups are radio buttons that all share the name Option1, so `option` indexes them in
// findChildren order. An out-of-range index ends only this helper, because gtest's ASSERT returns
// from the function it is in, not from the calling test.
void chooseRecords(queries::FrmAuditSch& window, int option) {
    const QList<QRadioButton*> options =
        window.findChildren<QRadioButton*>(QStringLiteral("Option1"));
    ASSERT_GT(options.size(), option);
    options[option]->setChecked(true);
}

// Waits for all rows so the column checks see the complete result, not a grid that is still
// filling.
void search(queries::FrmAuditSch& window) {
    click(window, "cmdSch");
    waitForAllRows(window);
}

// An administrator signed in as himself registers and renames a part; the set-up's own account
// adds a rate. The window lists each change with its user, by group of tables, user and day.
TEST_F(AuditTest, ListsEveryChangeWithItsUserByRecordsUserAndDay) {
    // The part changes are made under the administrator's own account; the rate inserted through
    // adminSql below is made under another account.
    signInOwnAccount(QStringLiteral("admin"));
    ledger::NewPart part;
    part.partNo = QStringLiteral("AUD-1");
    part.partName = QStringLiteral("审计零件");
    part.userId = QStringLiteral("admin");
    ledger::insertPart(session.db(), part);
    // Only the name differs from the stored part, so the update's summary should name just that
    // field.
    ledger::PartRecord renamed{
        QStringLiteral("AUD-1"), QStringLiteral("改名零件"), {}, {}, {}, QStringLiteral("0"), {}};
    ASSERT_TRUE(ledger::updatePartRecord(session.db(), renamed));
    testsupport::adminSql(QStringLiteral(
        "INSERT INTO zeverave.tb_exchg (id, cur_name, rate, isvalid) VALUES (77, 'AUD', 2, 'Y')"));

    auto window = openWindow<queries::FrmAuditSch>("FrmAuditSch");
    ASSERT_NE(window, nullptr);
    // Group 0 is the parts group, so the two rows expected below are the part's insert and its
    // rename.
    chooseRecords(*window, 0);
    search(*window);
    // Its own headers, each line in words: what, by whom, what happened, which fields changed;
    // the raw values stay behind them for the export.
    EXPECT_EQ(
        headers(*window),
        (QStringList{QStringLiteral("时间"), QStringLiteral("用户"), QStringLiteral("数据库账户"),
                     QStringLiteral("对象"), QStringLiteral("操作"), QStringLiteral("记录"),
                     QStringLiteral("变更内容"), QStringLiteral("原值"), QStringLiteral("新值")}));
    // The rate row belongs to another group, so group 0 lists only the two part rows.
    EXPECT_EQ(gridColumn(*window, kWhat),
              (QStringList{QStringLiteral("物品资料"), QStringLiteral("物品资料")}));
    EXPECT_EQ(gridColumn(*window, kUser),
              (QStringList{QStringLiteral("系统管理员"), QStringLiteral("系统管理员")}));
    EXPECT_EQ(gridColumn(*window, kChange),
              (QStringList{QStringLiteral("新增"), QStringLiteral("修改")}));
    // The insert's summary lists the fields that were filled; no description was given, so that
    // field must not appear.
    EXPECT_TRUE(gridColumn(*window, kChanges)
                    .value(0)
                    .startsWith(QStringLiteral("物品编码: AUD-1; 物品名称: 审计零件; ")));
    EXPECT_FALSE(gridColumn(*window, kChanges).value(0).contains(QStringLiteral("物品描述")));
    EXPECT_EQ(gridColumn(*window, kChanges).value(1),
              QStringLiteral("物品名称: 审计零件 → 改名零件"));
    EXPECT_TRUE(gridColumn(*window, kOld).value(1).contains(QStringLiteral("审计零件")));
    EXPECT_TRUE(gridColumn(*window, kNew).value(1).contains(QStringLiteral("改名零件")));

    // Language 1 switches captions and the word columns to English, while stored values such as
    // part names stay as typed.
    session.setLangIndex(1);
    search(*window);
    EXPECT_EQ(headers(*window).value(kChanges), QStringLiteral("Changes"));
    EXPECT_EQ(gridColumn(*window, kWhat).value(1), QStringLiteral("Part"));
    EXPECT_EQ(gridColumn(*window, kChange).value(1), QStringLiteral("Changed"));
    EXPECT_EQ(gridColumn(*window, kChanges).value(1),
              QStringLiteral("Part Name: 审计零件 → 改名零件"));
    // Restores the language the test started in before the filter cases run.
    session.setLangIndex(2);

    // Each case picks a record group, optionally filters by user, and limits the search to one
    // day, then expects a row count.
    struct Case {
        const char* name;
        int records;
        bool byUser;
        int daysFromToday; // the day listed, from the server's today
        int rows;
    };
    // Worked through the setup: group 2 finds the one rate; group 4 filtered to the administrator
    // finds the insert and the rename but not the rate; yesterday finds nothing because every
    // change was made today.
    const Case cases[] = {
        {"the ledger's records", 1, false, 0, 0},
        {"the rates", 2, false, 0, 1},
        {"the admin's changes", 4, true, 0, 2},
        {"the parts, yesterday", 0, false, -1, 0},
    };
    // Today comes from the server's clock, so the one-day range lines up with the dates the server
    // stored.
    const QDate today =
        QDate::fromString(testsupport::adminSql(QStringLiteral("SELECT curdate()")), Qt::ISODate);
    for (const Case& c : cases) {
        chooseRecords(*window, c.records);
        child<QCheckBox>(*window, "chkUser")->setChecked(c.byUser);
        if (c.byUser)
            chooseUser(*window, QStringLiteral("admin"));
        // The date filter is always on, with both ends set to the same day.
        child<QCheckBox>(*window, "chkDate")->setChecked(true);
        child<QDateEdit>(*window, "DTPicker1")->setDate(today.addDays(c.daysFromToday));
        child<QDateEdit>(*window, "DTPicker2")->setDate(today.addDays(c.daysFromToday));
        search(*window);
        EXPECT_EQ(gridColumn(*window, kWhat).size(), c.rows) << c.name;
    }

    // The report command should register a preview under the name DrAudit.
    click(*window, "cmdDrjc");
    EXPECT_NE(report::findPreview(QStringLiteral("DrAudit")), nullptr);
}

// A Manager has no audit: the window does not search for him, and his own account may not read
// the table.
TEST_F(AuditTest, OnlyAnAdministratorReadsTheAudit) {
    testsupport::loadDemoData();
    signInOwnAccount(QStringLiteral("chenjie"));
    auto window = openWindow<queries::FrmAuditSch>("FrmAuditSch");
    ASSERT_NE(window, nullptr);
    // The search command is already disabled when the window opens for this user.
    EXPECT_FALSE(child<QPushButton>(*window, "cmdSch")->isEnabled());
    // The refusal comes from the database for the signed-in account, not only from the window's
    // button.
    EXPECT_THROW(
        session.db().query(data::Statement(QStringLiteral("select count(*) from tb_audit"))),
        data::DbError);
}

} // namespace
} // namespace querytest
