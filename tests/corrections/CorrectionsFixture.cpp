/*
 * Test helpers that seed parts, post stock movements and read the resulting tb_store rows back
 * from the shared fixture database. Tests call addPart before post, because each posting names a
 * part number. post returns the new row's id, and held turns that id into a
 * corrections::HeldPosting. rows and ledgerDump fetch ledger contents as text, and chain builds
 * expected rows to compare against rows.
 */
#include "CorrectionsFixture.h"

namespace correctiontest {

void CorrectionsHelpers::addPart(const QString& partNo, int safety) {
    ledger::NewPart part;
    part.partNo = partNo;
    part.partName = QStringLiteral("零件") + partNo;
    part.location = QStringLiteral("A-01");
    part.safetyNum = safety;
    part.userId = QStringLiteral("admin");
    // Every seeded part gets the same location and admin owner, so tests differ only by part
    // number and safety level.
    ledger::insertPart(testsupport::fixtureDb(), part);
}

int CorrectionsHelpers::post(Action action, const QString& partNo, int quantity,
                             const QString& reference, const QString& user) {
    ledger::Posting posting;
    posting.action = action;
    posting.partNo = partNo;
    posting.quantity = *core::Quantity::of(quantity);
    posting.userId = user;
    posting.reference = reference;
    // The reference also serves as the reason, so one argument fills both columns.
    posting.reason = reference;
    // An administrator's posting: a balance below zero, where a case leads to one, stands.
    posting.negative = {true, core::Role::Admin};
    if (action == Action::StockIn) {
        posting.currency = QStringLiteral("人民币");
        posting.rate = *core::Money::parse(QStringLiteral("1"), 6);
        posting.price = *core::Money::parse(QStringLiteral("5"), 4);
        posting.localPrice = *core::Money::parse(QStringLiteral("5"));
        // Only stock-in carries price data; for example, quantity 3 gives localMoney 5 × 3 = 15.
        posting.localMoney = *posting.localPrice.times(posting.quantity);
    }
    const ledger::PostResult result = ledger::postMovement(testsupport::fixtureDb(), posting);
    EXPECT_EQ(result.outcome, ledger::PostResult::Outcome::Posted);
    // Takes the highest id as the row just posted, which holds only if nothing else writes
    // tb_store in between.
    return testsupport::fixtureDb()
        .scalar(data::Statement(QStringLiteral("select max(id) from tb_store")))
        .toInt();
}

corrections::HeldPosting CorrectionsHelpers::held(int id) {
    data::Recordset rs = testsupport::fixtureDb().query(data::Statement::of(
        QStringLiteral("select part_no,actions,min_qty,menu,aj_rsn from tb_store where id=?"), id));
    // Assumes the id exists; no check is made before reading fields.
    rs.moveFirst();
    corrections::HeldPosting h;
    h.postingId = id;
    h.partNo = rs.text(QStringLiteral("part_no"));
    h.action = static_cast<Action>(rs.field(QStringLiteral("actions")).toInt());
    h.oldQty = rs.field(QStringLiteral("min_qty")).toInt();
    // Adjust rows keep their reason, while every other action keeps its reference number.
    if (h.action == Action::Adjust)
        h.oldReason = rs.text(QStringLiteral("aj_rsn"));
    else
        h.oldRefNo = rs.text(QStringLiteral("menu"));
    return h;
}

QStringList CorrectionsHelpers::rows(const QString& partNo, const QString& columns) {
    const QString text = testsupport::adminSql(
        QStringLiteral("select %1 from tb_store where part_no='%2' order by id")
            .arg(columns, partNo));
    // Empty output maps to an empty list, since splitting an empty string would yield one empty
    // entry.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QString CorrectionsHelpers::ledgerDump() {
    return testsupport::adminSql(QStringLiteral("select * from tb_store order by id"));
}

QStringList chain(std::initializer_list<const char*> rows) {
    QStringList list;
    for (const char* row : rows)
        list << QString::fromUtf8(row).replace(QLatin1Char(' '), QLatin1Char('\t'));
    return list;
}

} // namespace correctiontest
