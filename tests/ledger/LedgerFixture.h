#pragma once

#include "TestSupport.h"

#include "core/AppState.h"
#include "data/Connection.h"
#include "ledger/Posting.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <ostream>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}

namespace ledgertest {

// A clean database, helpers to register parts and post through the rules module, and the
// ledger's rows read back as the administrator sees them.
class LedgerTest : public testsupport::DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static void addPart(const QString& partNo, const QString& name = QStringLiteral("零件"),
                        int safety = 0);
    // Posts through the rules module on the shared connection as `user`.
    static ledger::PostResult post(ledger::Action action, const QString& partNo, double quantity,
                                   const QString& user = QStringLiteral("admin"),
                                   double localMoney = 0);
    static void addUser(const QString& userId, int role);

    // Columns of the part's rows in id order, tab-separated as the command-line client prints them.
    static QStringList rows(const QString& partNo, const QString& columns);
    static QString lastRow(const QString& partNo, const QString& columns);
    static QString ledgerDump();

    // Shows a window the way the main window would, and deletes it at the end of the test.
    template <typename Window> Window* open() {
        auto* window = new Window;
        m_windows.push_back(std::unique_ptr<QWidget>(window));
        window->Form_Load();
        window->show();
        return window;
    }

private:
    std::vector<std::unique_ptr<QWidget>> m_windows;
};

} // namespace ledgertest
