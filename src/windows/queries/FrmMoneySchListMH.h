#pragma once

#include "session/Session.h"

#include "queries/QueryForm.h"

namespace queries {

// Money list: ledger movements with their unit price and amount in the local currency.
class FrmMoneySchListMH final : public QueryForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmMoneySchListMH)

public:
    explicit FrmMoneySchListMH(core::Session& session, QWidget* parent = nullptr);

    void Form_Load() override;
    QStringList& Captions() override;

protected:
    void FillCaptions() override;
    void SetGridCaptionWidth() override { SetMoneyListGrid(); }

private:
    // The grid routine: captions from MoneyListCaptions, the declared widths and alignment.
    void SetMoneyListGrid();
};

} // namespace queries
