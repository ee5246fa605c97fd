#pragma once

#include "session/Session.h"

#include "ledger/PartForm.h"
#include "ledger/PartMaintenance.h"

#include <array>

class QPushButton;

namespace ledger {

// Edits the master data of one part or deletes the part with its ledger rows into the archive.
// Opened from the part catalogue for one part number (editPartNo).
class FrmPtUpdDel final : public PartForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmPtUpdDel)

public:
    explicit FrmPtUpdDel(core::Session& session, QString editPartNo = {},
                         QWidget* parent = nullptr);

    QPushButton* cmdDel = nullptr;

    void Form_Load();
    void cmdSave_Click();
    void cmdDel_Click();

private:
    void LoadPart(const QString& partNo);
    bool CheckPartEdit();
    bool CheckPartChanged() const;
    PartRecord shownPart() const;
    void showError(const QString& description);
    // Said when the part was deleted by another user since the window loaded it.
    QString partGoneText() const;
    // Success: message 292, close, and the catalogue reads its rows again.
    void finish();

    QString m_editPartNo; // the part asked for
    std::array<QString, 7> m_loaded;
    // The number the window was loaded with: the only part it ever writes or deletes.
    QString m_partNo;
};

} // namespace ledger
