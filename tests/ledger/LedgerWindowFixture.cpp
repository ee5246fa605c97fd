#include "LedgerWindowFixture.h"

namespace ledgertest {

void LedgerWindowTest::SetUp() {
    testsupport::DbTest::SetUp();
    core::state().curUserName = QStringLiteral("系统管理员");
}

void LedgerWindowTest::TearDown() {
    m_windows.clear();
    testsupport::DbTest::TearDown();
}

} // namespace ledgertest
