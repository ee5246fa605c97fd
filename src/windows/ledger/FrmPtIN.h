#pragma once

#include "session/Session.h"

#include "base/Numbers.h"
#include "currency/Rates.h"
#include "data/Recordset.h"
#include "ledger/PostingWindow.h"

namespace ledger {

// Stock in: one ledger row with action 1, priced in any valid currency and converted to the
// local currency at that currency's rate.
class FrmPtIN final : public PostingWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmPtIN)

public:
    explicit FrmPtIN(core::Session& session, QWidget* parent = nullptr);

    QLabel* lblRefNo = nullptr;
    QLineEdit* txtRefNo = nullptr;
    QLabel* lblCurrency = nullptr;
    QComboBox* Combo3 = nullptr;
    QLabel* lblRate = nullptr;
    QLineEdit* txtRate = nullptr;
    QLabel* lblPrice = nullptr;
    QLineEdit* txtPrice = nullptr;
    QLabel* lblTotal = nullptr;
    QLineEdit* txtTotal = nullptr;
    QLabel* lblLocalPrice = nullptr;
    QLineEdit* txtLocalPrice = nullptr;
    QLabel* lblLocalTotal = nullptr;
    QLineEdit* txtLocalTotal = nullptr;

    void Form_Load();
    void cmdSave_Click();
    void Combo3_Click();
    void txtPrice_Change();

    static double Round2(double value) { return core::Round2(value); }

private:
    bool CheckInput() override;
    void fillPosting(Posting& posting) const override;
    core::Money rateOf(const QString& currency);

    data::Recordset m_currencyRs;
    // What the last change of price, quantity or currency computed, as the boxes show it and the
    // save posts it; nothing when an amount is too large to count.
    std::optional<currency::StockInAmounts> m_amounts;
};

} // namespace ledger
