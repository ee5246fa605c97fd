#pragma once

#include "session/Session.h"

#include "queries/QueryForm.h"

namespace queries {

// Money totals: quantity, local amount and average unit price per part and action.
class FrmMoneySchTotalMH final : public QueryForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmMoneySchTotalMH)

public:
    explicit FrmMoneySchTotalMH(core::Session& session, QWidget* parent = nullptr);
};

} // namespace queries
