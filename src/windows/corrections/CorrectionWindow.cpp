/*
 * One window corrects an existing ledger posting; its Action (Adjust, StockOut or Return is
 * tested) changes which quantities and texts it takes. A list hands a row over through
 * fillFromList and takeListedState. Edit opens the quantity and reference boxes and shows a live
 * effect line. Save and Delete build a HeldPosting and run editPosting or deletePosting through
 * ui::runSave. accepted turns the returned Outcome into finishing, staying with a message, or
 * closing when the row changed meanwhile. A would-go-negative outcome is asked about, then run
 * once more with consent.
 */
#include "corrections/CorrectionWindow.h"
#include "base/Numbers.h"

#include "base/Titles.h"
#include "data/DbError.h"
#include "ledger/PostingWindow.h"
#include "session/Session.h"
#include "session/SharedRoutines.h"
#include "ui/BusyWait.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"
#include "ui/WorkWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace corrections {

namespace {

// Texts of the effect line and of the out-of-date notice, rows of the text table.
constexpr int kListOutOfDate = 9101;
constexpr int kEditShifts = 9102;
constexpr int kNoShift = 9103;
constexpr int kDeleteShifts = 9104;
constexpr int kDeleteLatest = 9105;
// Takes one argument, the last stock-out's quantity, filled in by accepted.
constexpr int kReturnAtMost = 9133;

// Shown for BalanceOutOfRange; the text names the balance range that is allowed.
const QString kBalanceRange = QStringLiteral("结存将超出范围，只能在-32768到32767之间！");

// Positive values get an explicit plus: 5 gives "+5", while -3 stays "-3" and 0 stays "0".
QString signedText(int value) {
    return value > 0 ? QStringLiteral("+%1").arg(value) : QString::number(value);
}

} // namespace

CorrectionWindow::CorrectionWindow(core::Session& session, Action action, const QString& objectName,
                                   const QString& caption, const QString& dateCaption,
                                   const QString& refCaption, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_action(action) {
    setObjectName(objectName);
    setWindowTitle(caption);

    lblPartNo = ui::newLabel(this, "lblPartNo", QStringLiteral("物品编码"));
    Combo1 = ui::named(new QComboBox(this), "Combo1");
    Combo1->setEditable(true);
    Combo1->setMinimumContentsLength(18);
    lblPartName = ui::newLabel(this, "lblPartName", QStringLiteral("物品名称"));
    txtPartName = ui::newBox(this, "txtPartName", 0, true);
    lblBalance = ui::newLabel(this, "lblBalance", QStringLiteral("结存"));
    txtBalance = ui::newBox(this, "txtBalance", 0, true);
    lblUser = ui::newLabel(this, "lblUser", QStringLiteral("经办人"));
    txtUser = ui::newBox(this, "txtUser", 0, true);
    lblInDate = ui::newLabel(this, "lblInDate", dateCaption);
    txtInDate = ui::newBox(this, "txtInDate", 0, true);
    lblQty = ui::newLabel(this, "lblQty", QStringLiteral("数量（最小单位）"));
    // An adjustment accepts any non-zero quantity, so it can add or remove stock. Every other
    // action takes only positive quantities.
    txtQty = new ui::QuantityBox(m_session, this, "txtQty", 10,
                                 action == Action::Adjust ? ui::QuantityBox::Sign::NonZero
                                                          : ui::QuantityBox::Sign::Positive);
    lblRefNo = ui::newLabel(this, "lblRefNo", refCaption);
    // The whole listed reference shows; a save keeps its first 30 characters.
    txtRefNo = ui::newBox(this, "txtRefNo", 100);
    lblEffect = ui::newLabel(this, "lblEffect", QString());
    lblEffect->setWordWrap(true);
    cmdEdit = ui::newButton(this, "cmdEdit", QStringLiteral("修改"));
    cmdSave = ui::newButton(this, "cmdSave", QStringLiteral("保存"));
    cmdDel = ui::newButton(this, "cmdDel", QStringLiteral("删除"));
    cmdCancel = ui::newButton(this, "cmdCancel", QStringLiteral("取消"));
    // Stock-out corrections get no search button. cmdSch then stays null, which the layout, the
    // Enter setup and the connections all check.
    if (action != Action::StockOut)
        cmdSch = ui::newButton(this, "cmdSch", QStringLiteral("查找"));

    m_grid = new QGridLayout;
    auto* partRow = new QHBoxLayout;
    partRow->addWidget(Combo1, 1);
    if (cmdSch)
        partRow->addWidget(cmdSch);
    m_grid->addWidget(lblPartNo, 0, 0);
    m_grid->addLayout(partRow, 0, 1);
    m_grid->addWidget(lblPartName, 0, 2);
    m_grid->addWidget(txtPartName, 0, 3);
    m_grid->addWidget(lblBalance, 1, 0);
    m_grid->addWidget(txtBalance, 1, 1);
    m_grid->addWidget(lblUser, 1, 2);
    m_grid->addWidget(txtUser, 1, 3);
    m_grid->addWidget(lblInDate, 2, 0);
    m_grid->addWidget(txtInDate, 2, 1);
    m_grid->addWidget(lblQty, 2, 2);
    m_grid->addWidget(txtQty, 2, 3);
    m_grid->addWidget(lblRefNo, 3, 0);
    m_grid->addWidget(txtRefNo, 3, 1, 1, 3);
    m_grid->addWidget(lblEffect, 5, 0, 1, 4);
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnStretch(3, 1);
    ui::layOutAboveButtons(this, m_grid, 8, {cmdEdit, cmdSave, cmdDel, cmdCancel});
    // Enter on a focused button presses it, as Space does.
    for (QPushButton* button : {cmdEdit, cmdSave, cmdDel, cmdCancel, cmdSch}) {
        if (button)
            button->setAutoDefault(true);
    }
    // Tab from the reference goes straight to Save and skips Edit, which creation order would put
    // next.
    setTabOrder(txtQty, txtRefNo);
    setTabOrder(txtRefNo, cmdSave);

    txtRefNo->installEventFilter(this);
    connect(cmdEdit, &QPushButton::clicked, this, &CorrectionWindow::cmdEdit_Click);
    connect(cmdSave, &QPushButton::clicked, this, &CorrectionWindow::cmdSave_Click);
    connect(cmdDel, &QPushButton::clicked, this, &CorrectionWindow::cmdDel_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &CorrectionWindow::cmdCancel_Click);
    if (cmdSch)
        connect(cmdSch, &QPushButton::clicked, this, &CorrectionWindow::cmdSch_Click);
    connect(txtQty, &QLineEdit::textChanged, this, &CorrectionWindow::updateEffect);
    // Enter in the quantity box (its entered signal) moves on like Tab, to the next focusable
    // widget of this window.
    connect(txtQty, &ui::QuantityBox::entered, this, [this] {
        if (QWidget* next = ui::nextFocusable(this, txtQty))
            next->setFocus(Qt::TabFocusReason);
    });
}

void CorrectionWindow::Form_Load() {
    ui::captionsFollowLanguage(m_session, this);
    // The window opens read-only. The boxes stay off until Edit, and the part combo stays disabled
    // for the whole correction.
    setEditable(false);
    Combo1->setEnabled(false);
    ui::placeWorkWindow(this, 1000, 600);
}

// m_editing gates updateEffect, so the effect line is only computed while the boxes are open.
void CorrectionWindow::setEditable(bool editable) {
    m_editing = editable;
    for (QLineEdit* box : {static_cast<QLineEdit*>(txtQty), txtRefNo}) {
        box->setFrame(editable);
        box->setEnabled(editable);
    }
    lblEffect->setVisible(editable);
}

// ---------------------------------------------------------------- hand-over

void CorrectionWindow::fillFromList(const QString& id, const ListedRow& row,
                                    const QString& reason) {
    // The id is kept as text. held() converts it with toInt, which gives 0 for text that is not a
    // number.
    postingId = id;
    Combo1->setEditText(row.partNo);
    txtBalance->setText(row.balance.toString());
    txtInDate->setText(row.fillDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    txtUser->setText(row.staff);
    txtQty->setText(row.quantity.toString());
    // An adjustment shows its reason here, because adjustments are compared by reason. Other
    // actions show the listed reference.
    txtRefNo->setText(m_action == Action::Adjust ? reason : row.refNo.toString());
    txtPartName->setText(row.partName);
    // A long name shows its beginning, which tells parts apart, not its end.
    txtPartName->setCursorPosition(0);
    takeFocus();
}

void CorrectionWindow::takeFocus() {
    // Inside an MDI area, this sub-window is made the active child before the window is activated.
    // Focus then lands on Edit, which Enter or Space presses.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    activateWindow();
    cmdEdit->setFocus(Qt::OtherFocusReason);
}

void CorrectionWindow::takeListedState(bool listedAsLatest, int listedQty,
                                       const QString& listedRefOrReason) {
    // These are the values a save compares against: the quantity for every action, plus the listed
    // text as the old reason (adjustments) or the old reference (others).
    isBalanceRow = listedAsLatest;
    oldQty = listedQty;
    if (m_action == Action::Adjust)
        oldReason = listedRefOrReason;
    else
        oldRefNo = listedRefOrReason;
}

// A snapshot built fresh for each save, delete or preview. The part number is whatever the combo
// shows at that moment.
HeldPosting CorrectionWindow::held() const {
    HeldPosting h;
    h.postingId = postingId.toInt();
    h.partNo = Combo1->currentText();
    h.action = m_action;
    h.oldQty = oldQty;
    h.oldRefNo = oldRefNo;
    h.oldReason = oldReason;
    return h;
}

// ---------------------------------------------------------------- buttons

void CorrectionWindow::cmdEdit_Click() {
    setEditable(true);
    updateEffect();
    txtQty->setFocus();
    txtQty->selectAll();
}

void CorrectionWindow::cmdSave_Click() {
    try {
        // The box shows what will be stored, so a quantity stored as 0 (0.4) is refused as 0 is,
        // and the money follows the stored quantity.
        txtQty->showStored();
        if (!ValidateCorrection())
            return;
        // Text that is no number as a whole (pasted "5/3", letters) never reaches the ledger.
        const std::optional<core::Quantity> quantity = txtQty->checkedQuantity();
        if (!quantity)
            return;
        newQty = quantity->units();
        // The reference is cut to 30 characters of the trimmed text. The reason comes from
        // cutReason applied to the untrimmed text. Each is compared only with its own old value.
        newRefNo = core::leftChars(txtRefNo->text().trimmed(), 30);
        const QString reason = ledger::cutReason(txtRefNo->text());
        // An adjustment is listed by its reason; the others by their reference.
        const bool unchanged =
            newQty == oldQty &&
            (m_action == Action::Adjust ? reason == oldReason : newRefNo == oldRefNo);
        // Example: a quantity of 5 listed as 5, with the same reference, counts as unchanged.
        // Nothing is saved and the window stays open.
        if (unchanged) {
            ui::msgBox(this, ui::msgText(m_session, 362), unchangedTitle(),
                       ui::MsgIcon::Information);
            return;
        }
        Edit edit;
        edit.newQty = *quantity;
        edit.newRefNo = newRefNo;
        edit.reason = reason;
        edit.negative.role = m_session.role();
        // The correction may wait on another clerk's lock of the part: the clerk can cancel it.
        const HeldPosting posting = held();
        // posting and edit are captured by reference. Setting edit.negative.confirmed before the
        // second run changes what that run sends.
        const auto save = [&posting, &edit](data::Connection& conn) {
            return editPosting(conn, posting, edit);
        };
        std::optional<Outcome> outcome = ui::runSave(m_session, this, save);
        // Below zero only with the user's Yes, decided again under the part's lock.
        if (negativeConfirmed(outcome)) {
            edit.negative.confirmed = true;
            outcome = ui::runSave(m_session, this, save);
        }
        // Without an outcome the window stays as it is, and nothing more is reported here.
        if (outcome && accepted(*outcome))
            finish(false);
    } catch (const data::DbError& error) {
        showError(ui::dbErrorText(m_session, error));
    }
}

void CorrectionWindow::cmdDel_Click() {
    try {
        QString question = ui::msgText(m_session, 363);
        // The question says what the deletion will do; without it the question still stands.
        try {
            question +=
                QStringLiteral("\n\n") + effectText(deleteEffect(m_session.db(), held()), true);
        } catch (const data::DbError&) {
        }
        if (ui::msgBox(this, question, windowTitle(), ui::MsgIcon::Question, ui::MsgButtons::YesNo,
                       ui::MsgResult::Yes) != ui::MsgResult::Yes)
            return;
        const HeldPosting posting = held();
        ledger::NegativeConsent negative;
        negative.role = m_session.role();
        // Same consent pattern as Save: the lambda sees negative by reference, so confirming
        // between the two runs takes effect.
        const auto remove = [&posting, &negative](data::Connection& conn) {
            return deletePosting(conn, posting, negative);
        };
        std::optional<Outcome> outcome = ui::runSave(m_session, this, remove);
        if (negativeConfirmed(outcome)) {
            negative.confirmed = true;
            outcome = ui::runSave(m_session, this, remove);
        }
        if (outcome && accepted(*outcome))
            finish(true);
    } catch (const data::DbError& error) {
        showError(ui::dbErrorText(m_session, error));
    }
}

void CorrectionWindow::cmdCancel_Click() {
    ui::closeWorkWindow(this);
}

void CorrectionWindow::cmdSch_Click() {
    // The search window is reopened rather than raised, so it starts fresh. If the open one
    // refuses to close, it stays and no new one opens.
    ui::reopenWorkWindow(QStringLiteral("FrmSchInfoINa"));
}

bool CorrectionWindow::negativeConfirmed(const std::optional<Outcome>& outcome) {
    // True only when the save stopped at a negative balance and the user agreed. This is the sole
    // trigger for the retry.
    return outcome && outcome->kind == Outcome::Kind::WouldGoNegative &&
           ledger::confirmNegativeBalance(m_session, this, outcome->lowestBalance);
}

bool CorrectionWindow::accepted(const Outcome& outcome) {
    // Decides whether the window finishes. Every refusal reports itself and returns false, and
    // most of them then select the quantity for retyping.
    switch (outcome.kind) {
    case Outcome::Kind::Done:
        return true;
    case Outcome::Kind::Stale:
        // What this window holds no longer describes the row: show the list as it is now.
        ui::ShowMsgById(m_session, this, kListOutOfDate, ui::MsgIcon::Exclamation);
        // After the reread the window closes itself, so the user starts again from the refreshed
        // list.
        ui::rereadRowsOf(QStringLiteral("FrmPtSchListMH"));
        ui::closeWorkWindow(this);
        return false;
    case Outcome::Kind::NoStockOut:
        ui::ShowMsgById(m_session, this, 481, ui::MsgIcon::Critical);
        return false;
    case Outcome::Kind::ExceedsLastStockOut:
        // Example: with a last stock-out of 4, the second line of the message reads the
        // kReturnAtMost text with 4 filled in.
        ui::msgBox(this,
                   ui::msgText(m_session, 483) + QLatin1Char('\n') +
                       ui::msgText(m_session, kReturnAtMost).arg(outcome.lastStockOut),
                   windowTitle(), ui::MsgIcon::Critical);
        selectQuantity();
        return false;
    case Outcome::Kind::WouldGoNegative:
        // The user was asked (or told he may not): nothing was written, the window stays.
        selectQuantity();
        return false;
    case Outcome::Kind::ExceedsStock:
        ui::msgBox(this, QStringLiteral("出库数量比库存量大！"), QStringLiteral("数量填写错误！"),
                   ui::MsgIcon::Exclamation);
        selectQuantity();
        return false;
    case Outcome::Kind::BalanceOutOfRange:
        warn(kBalanceRange);
        selectQuantity();
        return false;
    case Outcome::Kind::MoneyOutOfRange:
        warn(QStringLiteral("金额超出范围！"));
        selectQuantity();
        return false;
    }
    return false;
}

void CorrectionWindow::finish(bool deleted) {
    // Order matters: the success message comes first, then the safety re-check and list reread,
    // then the close. The window therefore still exists to own any error box.
    ui::msgBox(this, ui::msgText(m_session, 292), successTitle(deleted), ui::MsgIcon::Information);
    // The correction stands; a failing re-check or refresh is shown, never taken for its failure.
    try {
        ui::workWindows().ledgerChanged(m_session);
        // The list reads its rows again only when it opened this window (its whoCall).
        ui::rereadRowsOf(QStringLiteral("FrmPtSchListMH"));
    } catch (const data::DbError& error) {
        showError(ui::dbErrorText(m_session, error));
    }
    ui::closeWorkWindow(this);
}

void CorrectionWindow::showError(const QString& description) {
    // Errors carry the client's title, while warn uses the window's caption.
    ui::msgBox(this, description, QString::fromLatin1(core::kClientTitle), ui::MsgIcon::Critical);
}

void CorrectionWindow::warn(const QString& text, ui::MsgIcon icon) {
    ui::msgBox(this, text, windowTitle(), icon);
}

bool CorrectionWindow::checkPartExists() {
    if (ledger::partExists(m_session.db(), Combo1->currentText()))
        return true;
    ui::ShowMsgById(m_session, this, 296, ui::MsgIcon::Critical);
    return false;
}

void CorrectionWindow::selectQuantity() {
    txtQty->selectWhole();
}

// ---------------------------------------------------------------- effect line

void CorrectionWindow::updateEffect() {
    if (!m_editing)
        return;
    const std::optional<core::Quantity> quantity = txtQty->quantity();
    // An empty or unreadable quantity, or a window with no handed-over posting, clears the line
    // instead of previewing.
    if (!quantity || postingId.isEmpty()) {
        lblEffect->clear();
        return;
    }
    try {
        // The preview reads the database on every change of the quantity text.
        const Effect effect = editEffect(m_session.db(), held(), quantity->units());
        lblEffect->setText(effectText(effect, false));
        // The line turns bold red when the lowest balance after the change would be below zero,
        // e.g. -3. A lowest balance of 0 stays plain.
        const bool belowZero = effect.lowest && *effect.lowest < 0;
        lblEffect->setStyleSheet(belowZero ? QStringLiteral("color: #c00000; font-weight: bold;")
                                           : QString());
    } catch (const data::DbError&) {
        // Only a preview: the save itself reports what goes wrong.
        lblEffect->clear();
    }
}

QString CorrectionWindow::effectText(const Effect& effect, bool deleting) const {
    // Deleting the latest posting has its own fixed text. No shifted rows, or no lowest balance,
    // gives the no-shift text. Otherwise the edit or delete text is filled with the row count, the
    // signed change and the lowest balance, e.g. 3, "+5", 12.
    if (deleting && effect.latest)
        return ui::msgText(m_session, kDeleteLatest);
    if (effect.rows == 0 || !effect.lowest)
        return ui::msgText(m_session, kNoShift);
    return ui::msgText(m_session, deleting ? kDeleteShifts : kEditShifts)
        .arg(effect.rows)
        .arg(signedText(effect.delta))
        .arg(*effect.lowest);
}

// ---------------------------------------------------------------- keys

void CorrectionWindow::txtRefNo_KeyPress(int& keyAscii) {
    // Only Enter (code 13) is handled, and not in a Return correction. There Enter goes on to the
    // box's normal handling.
    if (keyAscii != 13 || m_action == Action::Return)
        return;
    // Setting the code to 0 tells eventFilter to swallow the key.
    keyAscii = 0;
    if (QWidget* next = ui::nextFocusable(this, txtRefNo))
        next->setFocus(Qt::TabFocusReason);
}

bool CorrectionWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == txtRefNo) {
        int keyAscii = ledger::asciiOfKey(static_cast<QKeyEvent*>(event));
        // A negative code skips the handler, and the key passes on untouched.
        if (keyAscii >= 0) {
            txtRefNo_KeyPress(keyAscii);
            if (keyAscii == 0)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace corrections
