/*
 * Declares the new-part form. Its labels, boxes and buttons are public members created by the
 * constructor, while checking, text rewriting, clearing, focus moves and the description limit are
 * private helpers used by the save and key paths. The overridden eventFilter is the entry point
 * for Enter, safety-stock keys and focus changes on the entry boxes.
 */
#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ledger {

// Registers a new part (one tb_part row); its stock starts at 0 without ledger rows.
class FrmPtNewIN final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmPtNewIN)

public:
    // Builds and lays out the widgets and installs the filter. Form_Load loads the captions and
    // places the window.
    explicit FrmPtNewIN(QWidget* parent = nullptr);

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
    QPushButton* cmdCancel = nullptr;

    void Form_Load();
    void cmdSave_Click();
    void cmdCancel_Click();
    void txtPartNo_LostFocus();
    void txtSfStore_GotFocus();
    // keyAscii 0 discards the key.
    void txtSfStore_KeyPress(int& keyAscii);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CheckPartInput();
    bool ReplaceQuotes();
    void ClearAllText();
    void moveFocusOn(QWidget* from);
    void limitDescription();
};

} // namespace ledger
