#pragma once

#include "CorrectionsFixture.h"
#include "TestSupport.h"

namespace correctiontest {

// The correction helpers for tests that drive windows; the windows a test leaves open are
// deleted after it.
class CorrectionsWindowTest : public testsupport::DbTest, protected CorrectionsHelpers {
protected:
    void TearDown() override {
        testsupport::closeAllWindows();
        DbTest::TearDown();
    }
};

} // namespace correctiontest
