#pragma once

#include "queries/QueryForm.h"

namespace queries {

// The movement list: every ledger row with its part, action word, quantity and balance.
// The main window's four list commands open it with the action preselected from schMode.
class FrmPtSchListMH final : public QueryForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmPtSchListMH)

public:
    explicit FrmPtSchListMH(QWidget* parent = nullptr);

    void Form_Load() override;
    // Opens the correction window of the row's action, filled with the row.
    void DataGrid1_DblClick() override;

    // Set when a double-click opened a correction window from this list; the correction
    // windows then search again after a save or delete.
    bool whoCall = false;
    // Only a list that opened a correction window searches again when it asks.
    void rereadRows() override;

protected:
    void BeforeSearch() override;
};

} // namespace queries
