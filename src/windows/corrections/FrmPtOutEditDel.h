#pragma once

#include "session/Session.h"

#include "corrections/CorrectionWindow.h"

namespace corrections {

// Corrects or deletes one stock-out posting; its shifts run the other way.
class FrmPtOutEditDel final : public CorrectionWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmPtOutEditDel)

public:
    explicit FrmPtOutEditDel(core::Session& session, QWidget* parent = nullptr);

    // Copies the quantity into its tag each time the window becomes active.
    void Form_Activate();

protected:
    bool ValidateCorrection() override;
    QString successTitle(bool deleted) const override;
    bool event(QEvent* event) override;

private:
    QString m_qtyTag; // the tag of txtQty
};

} // namespace corrections
