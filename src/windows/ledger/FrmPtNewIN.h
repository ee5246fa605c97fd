#pragma once

#include "session/Session.h"

#include "ledger/PartForm.h"

namespace ledger {

// Registers a new part (one tb_part row); its stock starts at 0 without ledger rows.
class FrmPtNewIN final : public PartForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmPtNewIN)

public:
    explicit FrmPtNewIN(core::Session& session, QWidget* parent = nullptr);

    void Form_Load();
    void cmdSave_Click();
    void txtPartNo_LostFocus();

protected:
    void partNoLeft() override { txtPartNo_LostFocus(); }

private:
    bool CheckPartInput();
    void ClearAllText();
};

} // namespace ledger
