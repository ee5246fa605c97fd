/*
 * Gives the ledger tests a signed-in administrator and static helpers. The helpers register parts,
 * post movements through ledger::postMovement with fixed reference and reason texts, and read
 * tb_store back as text through testsupport::adminSql. LedgerTest::SetUp runs the core database
 * setup before it signs in again.
 */
#include "LedgerFixture.h"

namespace ledgertest {

void LedgerTest::SetUp() {
    testsupport::CoreDbTest::SetUp();
    // Signs in again with the session's own id and role, changing only the name shown. The window
    // tests expect this name in their user box.
    session.signIn(session.userId(), QStringLiteral("系统管理员"), session.role());
}

void LedgerHelpers::addPart(const QString& partNo, const QString& name, int safety) {
    ledger::NewPart part;
    part.partNo = partNo;
    part.partName = name;
    part.location = QStringLiteral("A-01");
    part.safetyNum = safety;
    part.userId = QStringLiteral("admin");
    ledger::insertPart(testsupport::fixtureDb(), part);
}

ledger::PostResult LedgerHelpers::post(ledger::Action action, const QString& partNo,
                                       double quantity, const QString& user, double localMoney) {
    return postOn(testsupport::fixtureDb(), action, partNo, quantity, user, localMoney);
}

ledger::PostResult LedgerHelpers::postOn(data::Connection& conn, ledger::Action action,
                                         const QString& partNo, double quantity,
                                         const QString& user, double localMoney) {
    ledger::Posting posting;
    posting.action = action;
    posting.partNo = partNo;
    // The test's double is rounded through core::Quantity::nearest, so the ledger gets the value
    // that type holds.
    posting.quantity = core::Quantity::nearest(quantity).value();
    posting.userId = user;
    posting.reference = QStringLiteral("REF");
    posting.reason = QStringLiteral("盘点");
    // An administrator's posting: a balance below zero, where a case leads to one, stands.
    posting.negative = {true, core::Role::Admin};
    // Only a stock-in carries money. The unit price is the total over the quantity: 24 for 12
    // units gives 2. A zero quantity gives price 0 instead of dividing by zero.
    if (action == ledger::Action::StockIn) {
        const double price = quantity != 0 ? localMoney / quantity : 0;
        posting.currency = QStringLiteral("人民币");
        // At rate 1 the original and local prices are the same number. It is kept with 4 places as
        // the original price and at the default precision as the local one.
        posting.rate = *core::Money::fromDouble(1, 6);
        posting.price = *core::Money::fromDouble(price, 4);
        posting.localPrice = *core::Money::fromDouble(price);
        posting.localMoney = *core::Money::fromDouble(localMoney);
    }
    return ledger::postMovement(conn, posting);
}

void LedgerHelpers::addUser(const QString& userId, int role) {
    testsupport::makeUser(userId, static_cast<short>(role));
}

QStringList LedgerHelpers::rows(const QString& partNo, const QString& columns) {
    // adminSql answers with one line per row, columns tab-separated, rows in id order.
    const QString text = testsupport::adminSql(
        QStringLiteral("select %1 from tb_store where part_no='%2' order by id")
            .arg(columns, partNo));
    // An empty reply means the part has no rows. Splitting it would instead give a list with one
    // empty row.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QString LedgerHelpers::lastRow(const QString& partNo, const QString& columns) {
    const QStringList all = rows(partNo, columns);
    // The part's newest row, since rows come ordered by id. It is empty when the part has none.
    return all.isEmpty() ? QString() : all.last();
}

QString LedgerHelpers::ledgerDump() {
    return testsupport::adminSql(QStringLiteral("select * from tb_store order by id"));
}

} // namespace ledgertest
