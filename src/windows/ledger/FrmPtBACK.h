#pragma once

#include "session/Session.h"

#include "ledger/PostingWindow.h"

namespace ledger {

// Return to store: one ledger row with action 3, checked against the staff member's latest
// stock-out of the part and valued at the average stock-in price.
class FrmPtBACK final : public PostingWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmPtBACK)

public:
    explicit FrmPtBACK(core::Session& session, QWidget* parent = nullptr);

    QLabel* lblRefNo = nullptr;
    QLineEdit* txtRefNo = nullptr;

    void Form_Load();
    void cmdSave_Click();

private:
    bool CheckInput() override;
    void fillPosting(Posting& posting) const override;
};

} // namespace ledger
