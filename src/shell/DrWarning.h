#pragma once

#include "report/Report.h"

class QWidget;

namespace core {
class Session;
}

namespace shell {

// The printable list of the parts whose current balance is below their safety stock.
class DrWarning final : public report::Report {
public:
    DrWarning();

    // Reads the rows below safety stock, binds the detail fields and sets the captions of the
    // session's language. Throws DbError when the rows cannot be read.
    void DataReport_Initialize(const core::Session& session);
};

// Shows the list in its preview window, or brings the open one forward. Null when the list could
// not be read (the error was shown).
QWidget* showDrWarning(const core::Session& session, QWidget* owner);

} // namespace shell
