#pragma once

#include "session/Session.h"

#include "queries/QueryForm.h"

namespace queries {

// Movement totals: the quantity moved per part and action over the rows that pass the filters.
class FrmStkStaknnf final : public QueryForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmStkStaknnf)

public:
    explicit FrmStkStaknnf(core::Session& session, QWidget* parent = nullptr);
};

} // namespace queries
