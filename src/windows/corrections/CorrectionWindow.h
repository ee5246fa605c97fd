#pragma once

#include "session/Session.h"

#include "corrections/Corrections.h"
#include "ui/Dialogs.h"
#include "ui/QuantityBox.h"

#include <QWidget>

class QComboBox;
class QEvent;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corrections {

// What the four correction windows share: the boxes of the posting, the edit, save, delete,
// cancel and search buttons, the quantity box, the effect line, the hand-over from the movement
// list and what follows a save or a delete. Each window adds its validation, sign and texts.
class CorrectionWindow : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CorrectionWindow)

public:
    QLabel* lblPartNo = nullptr;
    QComboBox* Combo1 = nullptr; // the posting's part; never changed here
    QLabel* lblPartName = nullptr;
    QLineEdit* txtPartName = nullptr;
    QLabel* lblBalance = nullptr;
    QLineEdit* txtBalance = nullptr;
    QLabel* lblUser = nullptr;
    QLineEdit* txtUser = nullptr;
    QLabel* lblInDate = nullptr;
    QLineEdit* txtInDate = nullptr;
    QLabel* lblQty = nullptr;
    ui::QuantityBox* txtQty = nullptr;
    QLabel* lblRefNo = nullptr;
    QLineEdit* txtRefNo = nullptr;
    // What a save or delete will do to the part's balances, shown while editing.
    QLabel* lblEffect = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSch = nullptr; // null in the stock-out window

    // The correction's state, set by the movement list when it opens the window.
    QString postingId;
    int oldQty = 0;
    QString oldRefNo;
    QString oldReason;
    bool isBalanceRow = false;
    int newQty = 0;
    QString newRefNo;

    void Form_Load();
    void cmdEdit_Click();
    void cmdSave_Click();
    void cmdDel_Click();
    void cmdCancel_Click();
    void cmdSch_Click();
    // keyAscii 0 discards the key.
    void txtRefNo_KeyPress(int& keyAscii);

    // The movement list's hand-over: the boxes first (reason: adjustments only), then, once the
    // window shows, the values the correction is measured against. Filling the boxes brings the
    // window forward with the focus on cmdEdit, so its Alt+letter keys work without a click.
    void fillFromList(const QString& id, const ListedRow& row, const QString& reason);
    void takeListedState(bool listedAsLatest, int listedQty, const QString& listedRefOrReason);

    Action action() const { return m_action; }

protected:
    core::Session& m_session;
    CorrectionWindow(core::Session& session, Action action, const QString& objectName,
                     const QString& caption, const QString& dateCaption, const QString& refCaption,
                     QWidget* parent);

    // The window's checks before anything is written; false once a message refused the input.
    virtual bool ValidateCorrection() = 0;
    // Title of the success box.
    virtual QString successTitle(bool deleted) const = 0;
    // Title of message 362.
    virtual QString unchangedTitle() const { return windowTitle(); }
    // Where the window adds controls of its own (the adjustment's hint).
    QGridLayout* grid() const { return m_grid; }

    bool eventFilter(QObject* watched, QEvent* event) override;

    void warn(const QString& text, ui::MsgIcon icon = ui::MsgIcon::Exclamation);
    // Message 296 when the part is not registered.
    bool checkPartExists();
    void selectQuantity();

private:
    HeldPosting held() const;
    void takeFocus();
    void setEditable(bool editable);
    void updateEffect();
    QString effectText(const Effect& effect, bool deleting) const;
    // The ledger refused a balance below zero and the user, whose role may allow it, said Yes.
    bool negativeConfirmed(const std::optional<Outcome>& outcome);
    // Shows what the ledger refused; true when the correction stood.
    bool accepted(const Outcome& outcome);
    // After success: message 292, the safety-stock re-check, the list's refresh, close.
    void finish(bool deleted);
    void showError(const QString& description);

    Action m_action;
    QGridLayout* m_grid = nullptr;
    bool m_editing = false;
};

} // namespace corrections
