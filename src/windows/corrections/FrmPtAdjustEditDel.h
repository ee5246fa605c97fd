#pragma once

#include "session/Session.h"

#include "corrections/CorrectionWindow.h"

namespace corrections {

// Corrects or deletes one adjustment: a signed quantity and a reason.
class FrmPtAdjustEditDel final : public CorrectionWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmPtAdjustEditDel)

public:
    explicit FrmPtAdjustEditDel(core::Session& session, QWidget* parent = nullptr);

    QLabel* lblHint = nullptr;

protected:
    bool ValidateCorrection() override;
    QString successTitle(bool deleted) const override;
};

} // namespace corrections
