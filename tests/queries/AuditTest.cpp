#include "QueryFixture.h"

#include "ledger/PartMaintenance.h"
#include "ledger/Posting.h"
#include "queries/FrmAuditSch.h"
#include "report/ReportPreview.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>

namespace querytest {
namespace {

using testsupport::child;
using testsupport::click;

class AuditTest : public QueryTest {};

// Column index of the grid's audit columns (the statement's order).
constexpr int kUser = 1;
constexpr int kTable = 3;
constexpr int kChange = 4;
constexpr int kOld = 6;
constexpr int kNew = 7;

void chooseRecords(queries::FrmAuditSch& window, int option) {
    const QList<QRadioButton*> options =
        window.findChildren<QRadioButton*>(QStringLiteral("Option1"));
    ASSERT_GT(options.size(), option);
    options[option]->setChecked(true);
}

void search(queries::FrmAuditSch& window) {
    click(window, "cmdSch");
    waitForAllRows(window);
}

// An administrator signed in as himself registers and renames a part; the set-up's own account
// adds a rate. The window lists each change with its user, by group of tables, user and day.
TEST_F(AuditTest, ListsEveryChangeWithItsUserByRecordsUserAndDay) {
    signInOwnAccount(QStringLiteral("admin"));
    ledger::NewPart part;
    part.partNo = QStringLiteral("AUD-1");
    part.partName = QStringLiteral("审计零件");
    part.userId = QStringLiteral("admin");
    ledger::insertPart(session.db(), part);
    ledger::PartRecord renamed{
        QStringLiteral("AUD-1"), QStringLiteral("改名零件"), {}, {}, {}, QStringLiteral("0"), {}};
    ASSERT_TRUE(ledger::updatePartRecord(session.db(), renamed));
    testsupport::adminSql(QStringLiteral(
        "INSERT INTO zeverave.tb_exchg (id, cur_name, rate, isvalid) VALUES (77, 'AUD', 2, 'Y')"));

    auto window = openWindow<queries::FrmAuditSch>("FrmAuditSch");
    ASSERT_NE(window, nullptr);
    chooseRecords(*window, 0);
    search(*window);
    EXPECT_EQ(gridColumn(*window, kTable),
              (QStringList{QStringLiteral("tb_part"), QStringLiteral("tb_part")}));
    EXPECT_EQ(gridColumn(*window, kUser),
              (QStringList{QStringLiteral("admin"), QStringLiteral("admin")}));
    EXPECT_EQ(gridColumn(*window, kChange),
              (QStringList{QStringLiteral("I"), QStringLiteral("U")}));
    EXPECT_TRUE(gridColumn(*window, kOld).value(1).contains(QStringLiteral("审计零件")));
    EXPECT_TRUE(gridColumn(*window, kNew).value(1).contains(QStringLiteral("改名零件")));

    struct Case {
        const char* name;
        int records;
        bool byUser;
        int daysFromToday; // the day listed, from the server's today
        int rows;
    };
    const Case cases[] = {
        {"the ledger's records", 1, false, 0, 0},
        {"the rates", 2, false, 0, 1},
        {"the admin's changes", 4, true, 0, 2},
        {"the parts, yesterday", 0, false, -1, 0},
    };
    const QDate today =
        QDate::fromString(testsupport::adminSql(QStringLiteral("SELECT curdate()")), Qt::ISODate);
    for (const Case& c : cases) {
        chooseRecords(*window, c.records);
        child<QCheckBox>(*window, "chkUser")->setChecked(c.byUser);
        if (c.byUser)
            chooseUser(*window, QStringLiteral("admin"));
        child<QCheckBox>(*window, "chkDate")->setChecked(true);
        child<QDateEdit>(*window, "DTPicker1")->setDate(today.addDays(c.daysFromToday));
        child<QDateEdit>(*window, "DTPicker2")->setDate(today.addDays(c.daysFromToday));
        search(*window);
        EXPECT_EQ(gridColumn(*window, kTable).size(), c.rows) << c.name;
    }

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
    EXPECT_FALSE(child<QPushButton>(*window, "cmdSch")->isEnabled());
    EXPECT_THROW(
        session.db().query(data::Statement(QStringLiteral("select count(*) from tb_audit"))),
        data::DbError);
}

} // namespace
} // namespace querytest
