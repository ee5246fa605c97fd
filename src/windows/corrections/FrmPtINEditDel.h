/*
 * Declares the stock-in correction window, which overrides only the base's validation and success
 * title; its constructor takes the session and an optional parent.
 */
#pragma once

#include "session/Session.h"

#include "corrections/CorrectionWindow.h"

namespace corrections {

// Corrects or deletes one stock-in posting.
class FrmPtINEditDel final : public CorrectionWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmPtINEditDel)

public:
    explicit FrmPtINEditDel(core::Session& session, QWidget* parent = nullptr);

protected:
    bool ValidateCorrection() override;
    QString successTitle(bool deleted) const override;
};

} // namespace corrections
