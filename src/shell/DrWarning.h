#pragma once

#include "report/Report.h"

class QWidget;

namespace shell {

// The printable list of the parts whose current balance is below their safety stock.
class DrWarning final : public report::Report {
public:
    DrWarning();

    // Reads the rows below safety stock, binds the detail fields and sets the captions of the
    // current language. Throws DbError when the rows cannot be read.
    void DataReport_Initialize();
};

// Shows the list in its preview window, or brings the open one forward. Null when the list could
// not be read (the error was shown).
QWidget* ShowDrWarning(QWidget* owner);

} // namespace shell
