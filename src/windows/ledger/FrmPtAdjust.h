#pragma once

#include "session/Session.h"

#include "ledger/PostingWindow.h"

namespace ledger {

// Adjustment: one ledger row with action 4 and a signed quantity, with a mandatory reason.
class FrmPtAdjust final : public PostingWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmPtAdjust)

public:
    explicit FrmPtAdjust(core::Session& session, QWidget* parent = nullptr);

    QLabel* lblReason = nullptr;
    QLineEdit* txtReason = nullptr;

    void Form_Load();
    void cmdSave_Click();

private:
    bool CheckInput() override;
    void fillPosting(Posting& posting) const override;
};

} // namespace ledger
