#pragma once

#include "session/Session.h"

#include <QWidget>

#include <array>
#include <initializer_list>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ledger {

// What the registration and the maintenance window share: the seven boxes of a part's master
// data with their limits and key rules (Enter moves on, the safety stock takes only whole numbers
// a balance can reach and proposes 1), and the replacement of commas and apostrophes before a save.
class PartForm : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PartForm)

public:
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

    void txtSfStore_GotFocus();
    // keyAscii 0 discards the key.
    void txtSfStore_KeyPress(int& keyAscii);
    void cmdCancel_Click();

protected:
    core::Session& m_session;
    PartForm(core::Session& session, const QString& objectName, const QString& caption,
             QWidget* parent);

    // The boxes above a row of these buttons.
    void layOut(std::initializer_list<QWidget*> buttons);
    // In every box "," becomes "，" and "'" becomes "’".
    bool ReplaceQuotes();
    // The seven box texts: number, name, description, model, maker, safety stock, location.
    std::array<QString, 7> boxTexts() const;
    // Called when the user leaves the part-number box.
    virtual void partNoLeft() {}

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveFocusOn(QWidget* from);
    void limitDescription();
};

} // namespace ledger
