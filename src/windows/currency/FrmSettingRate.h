#pragma once

#include "session/Session.h"

#include "data/Recordset.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace currency {

// Exchange rates against the local currency: shows the valid rates, adds a currency, changes a
// rate and revalues the stock rows received in that currency.
class FrmSettingRate final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmSettingRate)

public:
    explicit FrmSettingRate(core::Session& session, QWidget* parent = nullptr);

    QLabel* lblLocal = nullptr;
    QLabel* lblForeign = nullptr;
    QLabel* lblExchange = nullptr;
    QLabel* lblAdjDate = nullptr;
    // Row captions of the shown rate and of the input row, and each row's rate in words.
    QLabel* lblCurrent = nullptr;
    QLabel* lblInput = nullptr;
    QLabel* lblRateWords1 = nullptr;
    QLabel* lblRateWords2 = nullptr;
    QLineEdit* txtLocal1 = nullptr;
    QLineEdit* txtExchange1 = nullptr;
    QLineEdit* txtForeign1 = nullptr;
    QLineEdit* txtAdjDate = nullptr;
    QLineEdit* txtLocal2 = nullptr;
    QLineEdit* txtExchange2 = nullptr;
    QLineEdit* txtForeign2 = nullptr;
    QPushButton* cmdLast = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdAddnew = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

    // False when the window closed itself (no usable local currency).
    bool Form_Load();
    bool LoadLocalCurrency();
    void SetEditMode(bool editing);
    void cmdAddnew_Click();
    void cmdEdit_Click();
    void cmdLast_Click();
    void cmdNext_Click();
    void cmdSave_Click();
    void cmdCancel_Click();

    const QString& localName() const { return m_localName; }

private:
    core::Session& m_session;
    bool ValidateRate();
    void showCurrentRow();
    void showRateWords();
    void dataError();

    data::Recordset m_rs;
    QString m_localName;
};

} // namespace currency
