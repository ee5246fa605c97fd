#pragma once

#include "CoreSupport.h"

#include "corrections/Corrections.h"
#include "data/Connection.h"
#include "ledger/Posting.h"
#include "session/AppState.h"

#include <QStringList>

namespace correctiontest {

using corrections::Action;

// Parts and postings made through the ledger's own rules, the ledger read back as the
// administrator sees it; shared by the rules tests and the window tests.
struct CorrectionsHelpers {
    static void addPart(const QString& partNo, int safety = 0);
    // Posts through the ledger rules; the new row's id. Stock-ins are valued at 5 a unit.
    static int post(Action action, const QString& partNo, int quantity,
                    const QString& reference = QStringLiteral("REF"),
                    const QString& user = QStringLiteral("admin"));
    // The posting as the list would hand it over.
    static corrections::HeldPosting held(int id);
    static QStringList rows(const QString& partNo, const QString& columns);
    static QStringList balances(const QString& partNo) {
        return rows(partNo, QStringLiteral("balance,isbalance"));
    }
    static QString ledgerDump();
};

// A clean database and the helpers, without windows.
class CorrectionsTest : public testsupport::CoreDbTest, protected CorrectionsHelpers {};

// "10 N", "6 Y"… as rows() prints them (tab-separated).
QStringList chain(std::initializer_list<const char*> rows);

} // namespace correctiontest
