#pragma once

#include "session/Session.h"

#include "queries/QueryForm.h"

namespace queries {

// The movement list: every ledger row with its part, action word, quantity and balance.
// The main window's four list commands open it with the action preselected by the list mode
// (0 stock in, 1 stock out, 2 returns, 3 adjustments; any other: all).
class FrmPtSchListMH final : public QueryForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmPtSchListMH)

public:
    explicit FrmPtSchListMH(core::Session& session, short listMode = 0, QWidget* parent = nullptr);

    void Form_Load() override;

    // Set when a double-click opened a correction window from this list; the correction
    // windows then search again after a save or delete.
    bool whoCall = false;
    // Only a list that opened a correction window searches again when it asks.
    void rereadRows() override;

protected:
    void BeforeSearch() override;
    // Opens the correction window of the row's action, filled with the row.
    void DataGrid1_DblClick() override;

private:
    short m_listMode;
};

} // namespace queries
