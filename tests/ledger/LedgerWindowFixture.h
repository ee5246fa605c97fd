#pragma once

#include "LedgerFixture.h"
#include "TestSupport.h"

#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace ledgertest {

// The ledger helpers for tests that drive windows.
class LedgerWindowTest : public testsupport::DbTest, protected LedgerHelpers {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows a window for the test's session the way the main window would, and deletes it at
    // the end of the test.
    template <typename Window, typename... Args> Window* open(Args&&... args) {
        auto* window = new Window(session, std::forward<Args>(args)...);
        m_windows.push_back(std::unique_ptr<QWidget>(window));
        window->Form_Load();
        window->show();
        return window;
    }

private:
    std::vector<std::unique_ptr<QWidget>> m_windows;
};

} // namespace ledgertest
