#pragma once

#include "session/Session.h"

#include "queries/QueryForm.h"

namespace queries {

// The ledger self-check for administrators: a check reads what is new since the previous one, a
// full check the whole ledger; both list the broken parts; a chosen part, or every listed one,
// can be repaired from here.
class FrmLedgerCheck final : public QueryForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmLedgerCheck)

public:
    explicit FrmLedgerCheck(core::Session& session, QWidget* parent = nullptr);

    void Form_Load() override;
    void RetranslateOwnTexts() override;
    QStringList& Captions() override;

protected:
    void BeforeSearch() override;
    void FillCaptions() override;

private:
    void cmdRepair_Click();
    void cmdRepairAll_Click();
    void cmdFullCheck_Click();

    QPushButton* cmdFullCheck = nullptr;
    QPushButton* cmdRepair = nullptr;
    QPushButton* cmdRepairAll = nullptr;
    QLabel* lblAbout = nullptr;
    bool m_fullCheck = false; // the search under way reads the whole ledger

    // The listed part of the grid's current row; empty when no row is chosen.
    QString chosenPart() const;
    // Repairs the parts one by one, each in its own unit of work, then checks the ledger again.
    void repairParts(const QStringList& parts);
};

} // namespace queries
