/*
 * Builds the shared part master-data form: seven labelled boxes in a grid above the subclass's
 * buttons, with one event filter that handles Enter, the safety-stock keys and focus changes. The
 * constructor creates the widgets. The subclass must then call layOut with its buttons, because
 * that call installs the filter, and none of the key or focus rules work before it. The
 * description is cut back to 100 characters after every edit. Before a save, ReplaceQuotes
 * rewrites every box through core::registeredText, and boxTexts reads the boxes back in row order.
 */
#include "ledger/PartForm.h"

#include "base/Numbers.h"
#include "ledger/PostingWindow.h"
#include "session/SharedRoutines.h"
#include "ui/QuantityBox.h"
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

namespace ledger {

namespace {

constexpr int kDescriptionLength = 100;

} // namespace

PartForm::PartForm(core::Session& session, const QString& objectName, const QString& caption,
                   QWidget* parent)
    : QWidget(parent)
    , m_session(session) {
    setObjectName(objectName);
    setWindowTitle(caption);
    lblPartNo = ui::newLabel(this, "lblPartNo", QStringLiteral("物品编码"));
    txtPartNo = ui::newBox(this, "txtPartNo", 30);
    lblPartName = ui::newLabel(this, "lblPartName", QStringLiteral("物品名称"));
    txtPartName = ui::newBox(this, "txtPartName", 100);
    lblPartDesc = ui::newLabel(this, "lblPartDesc", QStringLiteral("物品说明"));
    txtPartDesc = ui::named(new QPlainTextEdit(this), "txtPartDesc");
    txtPartDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtPartDesc->setTabChangesFocus(true);
    txtPartDesc->setFixedHeight(64);
    lblMchMod = ui::newLabel(this, "lblMchMod", QStringLiteral("物品型号"));
    txtMchMod = ui::newBox(this, "txtMchMod", 30);
    lblMkName = ui::newLabel(this, "lblMkName", QStringLiteral("厂商名称"));
    txtMkName = ui::newBox(this, "txtMkName", 100);
    lblSfStore = ui::newLabel(this, "lblSfStore", QStringLiteral("安全库存"));
    txtSfStore = ui::newBox(this, "txtSfStore", 6);
    // A safety stock is compared with balances, which never leave -32768..32767: whole units up
    // to 32767 can be typed, and nothing else (no message per key).
    txtSfStore->setValidator(
        new ui::NumberValidator(txtSfStore, 0, core::Quantity::kHighest, false));
    lblLocation = ui::newLabel(this, "lblLocation", QStringLiteral("存放位置"));
    txtLocation = ui::newBox(this, "txtLocation", 100);
    cmdSave = ui::newButton(this, "cmdSave", QStringLiteral("保存"));
    cmdCancel = ui::newButton(this, "cmdCancel", QStringLiteral("取消"));
    connect(cmdCancel, &QPushButton::clicked, this, &PartForm::cmdCancel_Click);
    // Every edit, typed or pasted, is checked against the length limit.
    connect(txtPartDesc, &QPlainTextEdit::textChanged, this, &PartForm::limitDescription);
}

void PartForm::layOut(std::initializer_list<QWidget*> buttons) {
    const std::array<std::pair<QLabel*, QWidget*>, 7> rows{{{lblPartNo, txtPartNo},
                                                            {lblPartName, txtPartName},
                                                            {lblPartDesc, txtPartDesc},
                                                            {lblMchMod, txtMchMod},
                                                            {lblMkName, txtMkName},
                                                            {lblSfStore, txtSfStore},
                                                            {lblLocation, txtLocation}}};
    auto* grid = new QGridLayout;
    for (int row = 0; row < int(rows.size()); ++row) {
        const auto [label, box] = rows[std::size_t(row)];
        // Only the description label is top-aligned, because that box is 64 pixels tall.
        grid->addWidget(label, row, 0, box == txtPartDesc ? Qt::AlignTop : Qt::Alignment());
        grid->addWidget(box, row, 1);
        // The filter is installed here, not in the constructor, so it only acts on a laid-out
        // form.
        box->installEventFilter(this);
    }
    ui::layOutAboveButtons(this, grid, 0, buttons);
    setMinimumWidth(420);
}

void PartForm::limitDescription() {
    const QString text = txtPartDesc->toPlainText();
    // The size test runs first because it is cheap: 100 UTF-16 units can never hold more than 100
    // characters, so charCount only runs on longer texts.
    if (text.size() <= kDescriptionLength || core::charCount(text) <= kDescriptionLength)
        return;
    // Blocked so that the shortened text does not fire textChanged and re-enter this slot.
    const QSignalBlocker blocker(txtPartDesc);
    // Characters as the column counts them; an emoji is never cut in two.
    txtPartDesc->setPlainText(core::leftChars(text, kDescriptionLength));
    // setPlainText leaves the cursor at the start; moving it to the end lets typing carry on where
    // it stopped.
    txtPartDesc->moveCursor(QTextCursor::End);
}

void PartForm::moveFocusOn(QWidget* from) {
    if (QWidget* next = ui::nextFocusable(this, from))
        next->setFocus(Qt::TabFocusReason);
}

bool PartForm::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // In the safety-stock box, every key that types something goes through
        // txtSfStore_KeyPress. Only a code set to 0 (Enter) swallows the key; other keys reach the
        // box and its validator.
        if (watched == txtSfStore) {
            int keyAscii = asciiOfKey(key);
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
        // Focus lost to an opening list or message box is ignored, so partNoLeft runs only when
        // the user moves away.
        if (watched == txtPartNo && userMovedFocus(event))
            partNoLeft();
        break;
    case QEvent::FocusIn:
        if (watched == txtSfStore && userMovedFocus(event))
            txtSfStore_GotFocus();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PartForm::txtSfStore_GotFocus() {
    if (txtSfStore->text().isEmpty())
        txtSfStore->setText(QStringLiteral("1"));
    txtSfStore->selectAll();
    // Selected again once the event loop turns, because a mouse click that gave the focus would
    // clear the first selection.
    QTimer::singleShot(0, txtSfStore, &QLineEdit::selectAll);
}

void PartForm::txtSfStore_KeyPress(int& keyAscii) {
    // The box's validator drops what cannot be stored; the save checks the rest.
    if (keyAscii != 13)
        return;
    // 0 tells eventFilter to swallow this Enter.
    keyAscii = 0;
    moveFocusOn(txtSfStore);
}

bool PartForm::ReplaceQuotes() {
    for (QLineEdit* box : {txtPartNo, txtPartName, txtMchMod, txtMkName, txtSfStore, txtLocation})
        box->setText(core::registeredText(box->text()));
    // Blocked so that the rewrite does not trigger limitDescription.
    const QSignalBlocker blocker(txtPartDesc);
    txtPartDesc->setPlainText(core::registeredText(txtPartDesc->toPlainText()));
    // Always true; the rewrite itself never refuses a save.
    return true;
}

std::array<QString, 7> PartForm::boxTexts() const {
    // Same order as the rows in layOut.
    return {txtPartNo->text(), txtPartName->text(), txtPartDesc->toPlainText(), txtMchMod->text(),
            txtMkName->text(), txtSfStore->text(),  txtLocation->text()};
}

void PartForm::cmdCancel_Click() {
    ui::closeWorkWindow(this);
}

} // namespace ledger
