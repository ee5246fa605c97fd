#pragma once

#include "queries/QueryForm.h"

namespace queries {

// Movement totals: the quantity moved per part and action over the rows that pass the filters.
class FrmStkStaknnf final : public QueryForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmStkStaknnf)

public:
    explicit FrmStkStaknnf(QWidget* parent = nullptr);
};

} // namespace queries
