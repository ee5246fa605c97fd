#pragma once

#include "session/Session.h"

#include "ledger/Posting.h"
#include "ui/Dialogs.h"
#include "ui/PartPick.h"
#include "ui/QuantityBox.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QComboBox;
class QEvent;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ledger {

// The code a key-press handler of an entry box is given: 13 for Enter, 8 for Backspace, else
// the typed character; -1 for keys that type nothing (Tab, shortcuts).
int asciiOfKey(const QKeyEvent* key);
// Whether a focus event is the user's move: a list or a message box opening or closing is not.
bool userMovedFocus(const QEvent* event);
// A save the ledger refused because it leaves a balance below zero (`lowest`): a user whose role
// may allow it is asked (No by default), any other is told he may not. True when the user
// confirmed; the window then saves again with the consent.
bool confirmNegativeBalance(const core::Session& session, QWidget* window, int lowest);

// What the four posting windows share: the part lookup group (Combo1 with its companion boxes
// and the search button), the proxy account's user list, the quantity box, the ledger's refusals
// and what follows a successful save.
class PostingWindow : public QWidget, public ui::PartPickTarget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PostingWindow)

public:
    // --- the lookup group
    QLabel* lblPartNo = nullptr;
    QComboBox* Combo1 = nullptr;
    QPushButton* cmdSch = nullptr;
    QLabel* lblPartName = nullptr;
    QLineEdit* txtPartName = nullptr;
    QLabel* lblBalance = nullptr;
    QLineEdit* txtBalance = nullptr;
    QLabel* lblUser = nullptr;
    QLineEdit* txtUser = nullptr;
    QComboBox* Combo2 = nullptr; // the proxy account's choice of user; null where unused
    QLabel* lblInDate = nullptr;
    QLineEdit* txtInDate = nullptr;
    // --- shared by all four postings
    QLabel* lblQty = nullptr;
    ui::QuantityBox* txtQty = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

    void ShowPartInfo(const QString& partNo, const QString& partName);
    void ClearPartInfo();
    void Combo1_KeyUp(int keyCode, int shift);
    void Combo1_LostFocus();
    void cmdSch_Click();
    void cmdCancel_Click();
    void txtQty_LostFocus();

    void ReceivePickedPart(const QString& partNo) override;

protected:
    core::Session& m_session;
    PostingWindow(core::Session& session, Action action, const QString& objectName,
                  const QString& caption, bool withProxyChoice, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The lookup group in rows 0..2 with the quantity beside the date; the window's rows follow.
    QGridLayout* postingGrid();
    // The reference-number label and box of the stock in, out and return windows.
    void makeRefNo(const QString& caption, QLabel*& label, QLineEdit*& box);
    // The grid above the Save/Cancel row. Tab order: the part, the quantity, the window's
    // entries, the proxy's user choice, the buttons, the search button last. Enter in an entry
    // moves on.
    void layOut(QGridLayout* grid, std::initializer_list<QWidget*> entries);
    // Captions, the proxy's users and whatever `loadLists` fills, then the window's place. A read
    // that fails throws: the window does not open.
    void loadPosting(const std::function<void()>& loadLists = {});
    // Proxy account: hide txtUser, show Combo2 with the users it may record for.
    void LoadProxyUsers();
    // Whether ShowPartInfo writes the user's name for the proxy account too.
    void setFillsUserForProxy(bool fills) { m_fillsUserForProxy = fills; }

    bool runExactLookup(bool showIfFound);
    void moveFocusOn();
    bool isProxy() const;
    // The part number typed in Combo1 in the form it is registered in.
    QString partNoTyped() const;

    // Message 296 when the part is not in the catalogue.
    bool checkPartExists();
    // The first checks of stock in, out and return, in this order: the part, a positive
    // quantity the ledger can hold, the reference number (cleaned for SQL first).
    bool checkPartQuantityAndRefNo(QLineEdit* refNo, const QString& noQuantity,
                                   const QString& noRefNo);
    // The save of every posting: the window's checks, its posting, the ledger's refusals, then
    // finishSave with `title` and `boxes`. A database error on the way is shown here.
    void savePosting(const QString& title, std::initializer_list<QLineEdit*> boxes);
    // Validation message titled with the window's caption.
    void warn(const QString& text, ui::MsgIcon icon = ui::MsgIcon::Exclamation);
    // After a save: the success box, then the safety-stock re-count and the main window's warning.
    void showSaved(const QString& title);
    void recountBelowSafety();
    // Shows what the ledger refused under the part's lock; true when the posting went through.
    bool handleRefusal(const PostResult& result, QLineEdit* quantityBox);
    void showSaveError(const QString& description);
    // Success: the box titled `title`, empty the part and the given boxes, focus Combo1, re-count.
    void finishSave(const QString& title, std::initializer_list<QLineEdit*> boxes);
    // Enter in this box moves the focus on.
    void enterMovesOn(QWidget* box);

    static void selectAllLater(QLineEdit* box);

private:
    // The window's checks in its order; false when a message has refused the input.
    virtual bool CheckInput() = 0;
    // What the window adds to the action, part, quantity and user of its posting.
    virtual void fillPosting(Posting& posting) const = 0;
    void fillList();

    Action m_action;
    bool m_fillsUserForProxy = false;
    QList<QObject*> m_enterMovesOn;
};

} // namespace ledger
