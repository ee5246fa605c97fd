#pragma once

#include "ledger/PartMaintenance.h"

#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ledger {

// Edits the master data of one part or deletes the part with its ledger rows into the archive.
// Opened from the part catalogue with the part number in editPartNo.
class FrmPtUpdDel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmPtUpdDel)

public:
    explicit FrmPtUpdDel(QWidget* parent = nullptr);

    QLabel* lblPartNo = nullptr;
    QLineEdit* txtPartNo = nullptr;
    QLabel* lblPartName = nullptr;
    QLineEdit* txtPartName = nullptr;
    QLabel* lblPartDesc = nullptr;
    QPlainTextEdit* txtPartDesc = nullptr;
    QLabel* lblMchMod = nullptr;
    QLineEdit* txtMchMod = nullptr;
    QLabel* lblMkName = nullptr;
    QLineEdit* txtMkName = nullptr;
    QLabel* lblSfStore = nullptr;
    QLineEdit* txtSfStore = nullptr;
    QLabel* lblLocation = nullptr;
    QLineEdit* txtLocation = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdCancel = nullptr;

    void Form_Load();
    void cmdSave_Click();
    void cmdDel_Click();
    void cmdCancel_Click();
    void txtSfStore_GotFocus();
    // keyAscii 0 discards the key.
    void txtSfStore_KeyPress(int& keyAscii);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadPart(const QString& partNo);
    bool CheckPartEdit();
    bool ReplaceQuotes();
    bool CheckPartChanged() const;
    // The seven box texts in the order the change check compares them.
    std::array<QString, 7> boxTexts() const;
    PartRecord shownPart() const;
    void limitDescription();
    void showError(const QString& description);
    // Said when the part was deleted by another user since the window loaded it.
    QString partGoneText() const;
    // Success: message 292, close, and the catalogue reads its rows again.
    void finish();

    std::array<QString, 7> m_loaded;
    // The number the window was loaded with: the only part it ever writes or deletes.
    QString m_partNo;
};

} // namespace ledger
