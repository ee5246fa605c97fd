#pragma once

#include "CoreSupport.h"

#include "data/Connection.h"
#include "ledger/Posting.h"
#include "session/Session.h"

#include <QStringList>

namespace ledgertest {

// Registers parts and posts through the rules module, and reads the ledger's rows back as the
// administrator sees them; shared by the rules tests and the window tests.
struct LedgerHelpers {
    static void addPart(const QString& partNo, const QString& name = QStringLiteral("零件"),
                        int safety = 0);
    // Posts through the rules module on the fixtures' link as `user`.
    static ledger::PostResult post(ledger::Action action, const QString& partNo, double quantity,
                                   const QString& user = QStringLiteral("admin"),
                                   double localMoney = 0);
    // The same on another link (the signed-in user's own).
    static ledger::PostResult postOn(data::Connection& conn, ledger::Action action,
                                     const QString& partNo, double quantity,
                                     const QString& user = QStringLiteral("admin"),
                                     double localMoney = 0);
    static void addUser(const QString& userId, int role);

    // Columns of the part's rows in id order, tab-separated as the command-line client prints them.
    static QStringList rows(const QString& partNo, const QString& columns);
    static QString lastRow(const QString& partNo, const QString& columns);
    static QString ledgerDump();
};

// A clean database and the helpers, without windows.
class LedgerTest : public testsupport::CoreDbTest, protected LedgerHelpers {
protected:
    void SetUp() override;
};

} // namespace ledgertest
