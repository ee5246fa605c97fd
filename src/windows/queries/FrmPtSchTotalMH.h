#pragma once

#include "session/Session.h"

#include "queries/QueryForm.h"

namespace queries {

// Stock status: each part's current balance row with its location, safety stock and the date
// of its last movement, newest first.
class FrmPtSchTotalMH final : public QueryForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmPtSchTotalMH)

public:
    explicit FrmPtSchTotalMH(core::Session& session, QWidget* parent = nullptr);
};

} // namespace queries
