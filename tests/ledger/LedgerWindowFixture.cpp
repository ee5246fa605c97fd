/*
 * Signs window tests in as the administrator and deletes their windows before the base teardown
 * runs.
 */
#include "LedgerWindowFixture.h"

namespace ledgertest {

void LedgerWindowTest::SetUp() {
    testsupport::DbTest::SetUp();
    session.signIn(session.userId(), QStringLiteral("系统管理员"), session.role());
}

void LedgerWindowTest::TearDown() {
    m_windows.clear();
    testsupport::DbTest::TearDown();
}

} // namespace ledgertest
