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
};

} // namespace queries
