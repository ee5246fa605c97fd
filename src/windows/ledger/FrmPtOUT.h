#pragma once

#include "session/Session.h"

#include "ledger/PostingWindow.h"

namespace ledger {

// Stock out: one ledger row with action 2, valued at the part's average stock-in price.
class FrmPtOUT final : public PostingWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmPtOUT)

public:
    explicit FrmPtOUT(core::Session& session, QWidget* parent = nullptr);

    QLabel* lblRefNo = nullptr;
    QLineEdit* txtRefNo = nullptr;

    void Form_Load();
    void cmdSave_Click();

private:
    bool CheckInput() override;
    void fillPosting(Posting& posting) const override;
};

} // namespace ledger
