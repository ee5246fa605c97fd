#pragma once

#include "session/Session.h"

#include "corrections/CorrectionWindow.h"

namespace corrections {

// Corrects or deletes one return to store, checked against the staff's last stock-out.
class FrmPtBackEditDel final : public CorrectionWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmPtBackEditDel)

public:
    explicit FrmPtBackEditDel(core::Session& session, QWidget* parent = nullptr);

protected:
    bool ValidateCorrection() override;
    QString successTitle(bool deleted) const override;
    QString unchangedTitle() const override;
};

} // namespace corrections
