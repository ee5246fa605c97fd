/*
 * Registers a new part through a column of labelled entry boxes. Save checks the required fields,
 * rewrites commas and apostrophes in every box and inserts the part; cancel closes the work
 * window. An event filter on every entry box turns Enter into a move to the next box, passes keys
 * typed in the safety stock box through a key filter, and runs the part-number duplicate check and
 * the safety-stock focus handler, both gated by UserMovedFocus. After a successful insert the
 * boxes are cleared and focus returns to the part number for the next entry.
 */
#include "ledger/FrmPtNewIN.h"
#include "core/Numbers.h"

#include "core/AppState.h"
#include "data/DbError.h"
#include "ledger/Posting.h"
#include "ledger/PostingWindow.h"
#include "ui/Dialogs.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"
#include "ui/WorkWindows.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace ledger {

namespace {

// QPlainTextEdit has no length limit of its own, so limitDescription trims the description to this
// many characters.
constexpr int kDescriptionLength = 100;

// Takes the string by value and swaps every ASCII comma and apostrophe for another character, so
// neither raw character reaches the stored part.
QString replaced(QString text) {
    text.replace(QLatin1Char(','), QChar(0xFF0C));
    text.replace(QLatin1Char('\''), QChar(0x2019));
    return text;
}

} // namespace

FrmPtNewIN::FrmPtNewIN(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("FrmPtNewIN"));
    setWindowTitle(QStringLiteral("新物品资料录入"));

    lblPartNo = ui::newLabel(this, "lblPartNo", QStringLiteral("物品编码"));
    txtPartNo = ui::newBox(this, "txtPartNo", 30);
    lblPartName = ui::newLabel(this, "lblPartName", QStringLiteral("物品名称"));
    txtPartName = ui::newBox(this, "txtPartName", 100);
    lblPartDesc = ui::newLabel(this, "lblPartDesc", QStringLiteral("物品说明"));
    txtPartDesc = ui::named(new QPlainTextEdit(this), "txtPartDesc");
    txtPartDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the description instead of inserting a tab character, so the box stays in the
    // focus chain like the single-line boxes.
    txtPartDesc->setTabChangesFocus(true);
    txtPartDesc->setFixedHeight(64);
    lblMchMod = ui::newLabel(this, "lblMchMod", QStringLiteral("物品型号"));
    txtMchMod = ui::newBox(this, "txtMchMod", 30);
    lblMkName = ui::newLabel(this, "lblMkName", QStringLiteral("厂商名称"));
    txtMkName = ui::newBox(this, "txtMkName", 100);
    lblSfStore = ui::newLabel(this, "lblSfStore", QStringLiteral("安全库存"));
    txtSfStore = ui::newBox(this, "txtSfStore", 6);
    lblLocation = ui::newLabel(this, "lblLocation", QStringLiteral("存放位置"));
    txtLocation = ui::newBox(this, "txtLocation", 100);
    cmdSave = ui::newButton(this, "cmdSave", QStringLiteral("保存"));
    cmdCancel = ui::newButton(this, "cmdCancel", QStringLiteral("取消"));

    auto* grid = new QGridLayout;
    grid->addWidget(lblPartNo, 0, 0);
    grid->addWidget(txtPartNo, 0, 1);
    grid->addWidget(lblPartName, 1, 0);
    grid->addWidget(txtPartName, 1, 1);
    grid->addWidget(lblPartDesc, 2, 0, Qt::AlignTop);
    grid->addWidget(txtPartDesc, 2, 1);
    grid->addWidget(lblMchMod, 3, 0);
    grid->addWidget(txtMchMod, 3, 1);
    grid->addWidget(lblMkName, 4, 0);
    grid->addWidget(txtMkName, 4, 1);
    grid->addWidget(lblSfStore, 5, 0);
    grid->addWidget(txtSfStore, 5, 1);
    grid->addWidget(lblLocation, 6, 0);
    grid->addWidget(txtLocation, 6, 1);
    ui::LayOutAboveButtons(this, grid, 0, {cmdSave, cmdCancel});
    setMinimumWidth(420);

    // The filter is installed on every entry box; the buttons keep their normal Enter handling.
    const QList<QWidget*> entries{txtPartNo, txtPartName, txtPartDesc, txtMchMod,
                                  txtMkName, txtSfStore,  txtLocation};
    for (QWidget* entry : entries)
        entry->installEventFilter(this);
    connect(cmdSave, &QPushButton::clicked, this, &FrmPtNewIN::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmPtNewIN::cmdCancel_Click);
    connect(txtPartDesc, &QPlainTextEdit::textChanged, this, &FrmPtNewIN::limitDescription);
}

void FrmPtNewIN::Form_Load() {
    ui::LoadCaptions(this);
    ui::placeWorkWindow(this);
}

// After any edit that goes over the limit, keeps only the first 100 characters; e.g. pasting 120
// keeps 100. Signals are blocked so setPlainText does not re-enter this slot, and the cursor is
// moved to the end so typing continues after the kept text.
void FrmPtNewIN::limitDescription() {
    const QString text = txtPartDesc->toPlainText();
    if (text.size() <= kDescriptionLength)
        return;
    const QSignalBlocker blocker(txtPartDesc);
    txtPartDesc->setPlainText(text.left(kDescriptionLength));
    txtPartDesc->moveCursor(QTextCursor::End);
}

// Does nothing when nextFocusable finds no widget after the given one.
void FrmPtNewIN::moveFocusOn(QWidget* from) {
    if (QWidget* next = ui::nextFocusable(this, from))
        next->setFocus(Qt::TabFocusReason);
}

// Returning true drops the event; every other case falls through to QWidget::eventFilter so the
// box still receives it.
bool FrmPtNewIN::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == txtSfStore) {
            // A negative value skips the key filter, so such keys reach the box unchanged. The
            // handler sets keyAscii to 0 to drop a key.
            int keyAscii = KeyAscii(key);
            if (keyAscii >= 0) {
                txtSfStore_KeyPress(keyAscii);
                if (keyAscii == 0)
                    return true;
            }
        } else if (enter && widget) {
            moveFocusOn(widget);
            return true;
        }
        break;
    }
    case QEvent::FocusOut:
        if (watched == txtPartNo && UserMovedFocus(event))
            txtPartNo_LostFocus();
        break;
    case QEvent::FocusIn:
        if (watched == txtSfStore && UserMovedFocus(event))
            txtSfStore_GotFocus();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmPtNewIN::txtPartNo_LostFocus() {
    // As typed, not trimmed.
    if (PartExists(core::db(), txtPartNo->text())) {
        // Focus is pulled back to the number box, but saving is not blocked here. A duplicate that
        // reaches the insert is caught through its duplicate-key error in cmdSave_Click.
        ui::ShowMsgById(this, 476, ui::MsgIcon::Exclamation);
        txtPartNo->setFocus();
    }
}

// An empty box is given a default of 1. selectAll runs now and again after the event loop turns,
// so the selection survives the mouse click that gave focus, which would otherwise place the
// cursor and clear it.
void FrmPtNewIN::txtSfStore_GotFocus() {
    if (txtSfStore->text().isEmpty())
        txtSfStore->setText(QStringLiteral("1"));
    txtSfStore->selectAll();
    QTimer::singleShot(0, txtSfStore, &QLineEdit::selectAll);
}

// Enter with a value above 0 moves on and is dropped. Enter on an empty box or on 0 falls through
// to message 295. Codes 45 to 57 (ASCII '-' through '9') pass into the box, and any other mapped
// key is dropped with message 295; e.g. '5' passes and 'a' is refused.
void FrmPtNewIN::txtSfStore_KeyPress(int& keyAscii) {
    if (keyAscii == 13) {
        if (core::Val(txtSfStore->text()) > 0) {
            keyAscii = 0;
            moveFocusOn(txtSfStore);
            return;
        }
    } else if (keyAscii >= 45 && keyAscii <= 57) {
        return;
    }
    keyAscii = 0;
    ui::ShowMsgById(this, 295, ui::MsgIcon::Critical);
}

bool FrmPtNewIN::CheckPartInput() {
    // The lambda returns false so that each check can return its result directly.
    const auto refuse = [this](const QString& text, QWidget* focus) {
        ui::MsgBox(this, text, windowTitle(), ui::MsgIcon::Exclamation);
        if (focus)
            focus->setFocus();
        return false;
    };
    const QString partNo = txtPartNo->text().trimmed();
    if (partNo.isEmpty())
        return refuse(QStringLiteral("请填写物品编码！"), txtPartNo);
    // The number is measured after trimming: "AB" or " AB " is refused, and "ABC" passes.
    if (partNo.size() < 3)
        return refuse(QStringLiteral("请填写正确的物品编码！"), txtPartNo);
    if (txtPartName->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请填写物品名称！"), txtPartName);
    if (txtLocation->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请填写存放位置！"), txtLocation);
    return true;
}

// Always returns true. The description is rewritten under a signal blocker so limitDescription
// does not run on its own change.
bool FrmPtNewIN::ReplaceQuotes() {
    const QList<QLineEdit*> boxes{txtPartNo, txtPartName, txtMchMod,
                                  txtMkName, txtSfStore,  txtLocation};
    for (QLineEdit* edit : boxes)
        edit->setText(replaced(edit->text()));
    const QSignalBlocker blocker(txtPartDesc);
    txtPartDesc->setPlainText(replaced(txtPartDesc->toPlainText()));
    return true;
}

void FrmPtNewIN::ClearAllText() {
    const QList<QLineEdit*> boxes{txtPartNo, txtPartName, txtMchMod,
                                  txtMkName, txtSfStore,  txtLocation};
    for (QLineEdit* edit : boxes)
        edit->clear();
    txtPartDesc->clear();
}

void FrmPtNewIN::cmdSave_Click() {
    if (!CheckPartInput())
        return;
    // Rewriting comes after the checks, so the checks see the text as typed while the inserted
    // values are the rewritten ones.
    ReplaceQuotes();
    NewPart part;
    part.partNo = txtPartNo->text();
    part.partName = txtPartName->text();
    part.partDesc = txtPartDesc->toPlainText();
    part.goodsModel = txtMchMod->text();
    part.makerName = txtMkName->text();
    // Safety stock is converted through Val and ToInt32 with no further check before the insert.
    part.safetyNum = core::ToInt32(core::Val(txtSfStore->text()));
    part.location = txtLocation->text();
    part.userId = core::state().curUserId;
    // The error is copied out of the catch block, so the message boxes below run after the handler
    // has finished.
    std::optional<data::DbError> refused;
    try {
        InsertPart(core::db(), part);
    } catch (const data::DbError& error) {
        refused = error;
    }
    if (refused) {
        // Registration reports a refused row itself, under the window's caption; a number
        // registered since it was checked, here or by another clerk, gets the message for it.
        if (refused->isDuplicateKey()) {
            ui::ShowMsgById(this, 476, ui::MsgIcon::Exclamation);
            txtPartNo->setFocus();
        } else {
            ui::MsgBox(this, refused->description(), windowTitle(), ui::MsgIcon::Critical);
        }
        return;
    }
    ui::MsgBox(this, ui::MsgText(292), QStringLiteral("新物品资料录入成功！"),
               ui::MsgIcon::Information);
    // The boxes are cleared only after a successful insert; a refused insert leaves them for
    // correction.
    ClearAllText();
    txtPartNo->setFocus();
}

void FrmPtNewIN::cmdCancel_Click() {
    ui::closeWorkWindow(this);
}

} // namespace ledger
