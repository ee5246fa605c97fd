/*
 * Edits or deletes one existing part. Form_Load reads the part named by editPartNo in the app
 * state, fills the boxes and snapshots their texts in m_loaded. Save checks the fields, rewrites
 * commas and apostrophes, refuses when nothing differs from the snapshot, validates the safety
 * stock and updates the row; delete asks for confirmation and archives the part. Both paths treat
 * a missing row as deleted by another user and reread the catalogue window's rows, and on success
 * finish reports, closes and rereads too. m_partNo, set only by a successful load, is the key used
 * for update and delete.
 */
#include "ledger/FrmPtUpdDel.h"
#include "core/Numbers.h"

#include "core/AppState.h"
#include "core/SharedRoutines.h"
#include "core/Titles.h"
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

namespace ledger {

namespace {

constexpr int kDescriptionLength = 100;
// Object name passed to rereadRowsOf after a change or a missing row, so that window refreshes its
// rows.
const QString kCatalogue = QStringLiteral("FrmSchInfoINa");

QString replaced(QString text) {
    text.replace(QLatin1Char(','), QChar(0xFF0C));
    text.replace(QLatin1Char('\''), QChar(0x2019));
    return text;
}

} // namespace

FrmPtUpdDel::FrmPtUpdDel(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("FrmPtUpdDel"));
    setWindowTitle(QStringLiteral("物品资料修改与删除"));

    lblPartNo = ui::newLabel(this, "lblPartNo", QStringLiteral("物品编码"));
    // The number is never changed: it names the part being edited.
    txtPartNo = ui::newBox(this, "txtPartNo", 30, true);
    txtPartNo->setStyleSheet(QStringLiteral("QLineEdit { background: #e0e0e0; }"));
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
    lblLocation = ui::newLabel(this, "lblLocation", QStringLiteral("存放位置"));
    txtLocation = ui::newBox(this, "txtLocation", 100);
    cmdSave = ui::newButton(this, "cmdSave", QStringLiteral("保存"));
    cmdDel = ui::newButton(this, "cmdDel", QStringLiteral("删除"));
    cmdCancel = ui::newButton(this, "cmdCancel", QStringLiteral("取消"));

    auto* grid = new QGridLayout;
    // Each pair becomes one grid row in order. The description label is top-aligned beside its
    // taller box, and every entry box gets this window's event filter.
    const std::array<std::pair<QLabel*, QWidget*>, 7> rows{{{lblPartNo, txtPartNo},
                                                            {lblPartName, txtPartName},
                                                            {lblPartDesc, txtPartDesc},
                                                            {lblMchMod, txtMchMod},
                                                            {lblMkName, txtMkName},
                                                            {lblSfStore, txtSfStore},
                                                            {lblLocation, txtLocation}}};
    for (int row = 0; row < int(rows.size()); ++row) {
        grid->addWidget(rows[row].first, row, 0,
                        rows[row].second == txtPartDesc ? Qt::AlignTop : Qt::Alignment());
        grid->addWidget(rows[row].second, row, 1);
        rows[row].second->installEventFilter(this);
    }
    ui::LayOutAboveButtons(this, grid, 0, {cmdSave, cmdDel, cmdCancel});
    setMinimumWidth(420);

    connect(cmdSave, &QPushButton::clicked, this, &FrmPtUpdDel::cmdSave_Click);
    connect(cmdDel, &QPushButton::clicked, this, &FrmPtUpdDel::cmdDel_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmPtUpdDel::cmdCancel_Click);
    connect(txtPartDesc, &QPlainTextEdit::textChanged, this, &FrmPtUpdDel::limitDescription);
}

void FrmPtUpdDel::Form_Load() {
    ui::LoadCaptions(this);
    LoadPart(core::state().editPartNo);
    ui::placeWorkWindow(this);
}

void FrmPtUpdDel::LoadPart(const QString& partNo) {
    // If no record comes back, the boxes and m_partNo stay empty, and save and delete then return
    // at once.
    const std::optional<PartRecord> part = loadPartRecord(core::db(), partNo);
    if (!part)
        return;
    m_partNo = part->partNo;
    txtPartNo->setText(part->partNo);
    txtPartName->setText(part->partName);
    // setPlainText fires limitDescription here, before the snapshot, so a stored description over
    // 100 characters is shown and snapshotted already cut.
    txtPartDesc->setPlainText(part->partDesc);
    txtMchMod->setText(part->goodsModel);
    txtMkName->setText(part->makerName);
    txtSfStore->setText(part->safetyNum);
    txtLocation->setText(part->location);
    // The snapshot is taken after filling, so CheckPartChanged compares against exactly what the
    // boxes showed.
    m_loaded = boxTexts();
}

// The order is number, name, description, model, maker, safety stock and location; m_loaded and
// CheckPartChanged rely on this order.
std::array<QString, 7> FrmPtUpdDel::boxTexts() const {
    return {txtPartNo->text(), txtPartName->text(), txtPartDesc->toPlainText(), txtMchMod->text(),
            txtMkName->text(), txtSfStore->text(),  txtLocation->text()};
}

void FrmPtUpdDel::limitDescription() {
    const QString text = txtPartDesc->toPlainText();
    // Same trim as the new-part form: over 100 characters keeps the first 100, with signals
    // blocked and the cursor at the end.
    if (text.size() <= kDescriptionLength)
        return;
    const QSignalBlocker blocker(txtPartDesc);
    txtPartDesc->setPlainText(text.left(kDescriptionLength));
    txtPartDesc->moveCursor(QTextCursor::End);
}

// Enter moves to the next box, safety-stock keys go through the key filter, and the only focus
// event watched is FocusIn on safety stock.
bool FrmPtUpdDel::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == txtSfStore) {
            int keyAscii = KeyAscii(key);
            if (keyAscii >= 0) {
                txtSfStore_KeyPress(keyAscii);
                if (keyAscii == 0)
                    return true;
            }
        } else if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && widget) {
            if (QWidget* next = ui::nextFocusable(this, widget))
                next->setFocus(Qt::TabFocusReason);
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == txtSfStore && UserMovedFocus(event)) {
        txtSfStore_GotFocus();
    }
    return QWidget::eventFilter(watched, event);
}

// An empty box gets 1. The deferred selectAll keeps the selection after a mouse click gives focus.
void FrmPtUpdDel::txtSfStore_GotFocus() {
    if (txtSfStore->text().isEmpty())
        txtSfStore->setText(QStringLiteral("1"));
    txtSfStore->selectAll();
    QTimer::singleShot(0, txtSfStore, &QLineEdit::selectAll);
}

// Codes 45 to 57 ('-' through '9') pass. Enter moves on only when the value is above 0, and
// anything else is dropped with message 295.
void FrmPtUpdDel::txtSfStore_KeyPress(int& keyAscii) {
    if (keyAscii == 13) {
        if (core::Val(txtSfStore->text()) > 0) {
            keyAscii = 0;
            if (QWidget* next = ui::nextFocusable(this, txtSfStore))
                next->setFocus(Qt::TabFocusReason);
            return;
        }
    } else if (keyAscii >= 45 && keyAscii <= 57) {
        return;
    }
    keyAscii = 0;
    ui::ShowMsgById(this, 295, ui::MsgIcon::Critical);
}

bool FrmPtUpdDel::CheckPartEdit() {
    // Measured after trimming, like the new-part form.
    if (txtPartNo->text().trimmed().size() < 3) {
        ui::ShowMsgById(this, 293, ui::MsgIcon::Exclamation);
        txtPartNo->setFocus();
        return false;
    }
    int filled = 0;
    // Counts untrimmed non-empty texts among all seven boxes, the part number included, so a box
    // holding only spaces counts as filled. Number, name and location alone give 3 and pass.
    for (const QString& text : boxTexts())
        filled += text.isEmpty() ? 0 : 1;
    if (filled < 3) {
        ui::ShowMsgById(this, 294, ui::MsgIcon::Exclamation);
        return false;
    }
    return true;
}

// The part number is left out because the key comes from m_partNo, not from the box.
bool FrmPtUpdDel::ReplaceQuotes() {
    for (QLineEdit* box : {txtPartName, txtMchMod, txtMkName, txtSfStore, txtLocation})
        box->setText(replaced(box->text()));
    const QSignalBlocker blocker(txtPartDesc);
    txtPartDesc->setPlainText(replaced(txtPartDesc->toPlainText()));
    return true;
}

bool FrmPtUpdDel::CheckPartChanged() const {
    const std::array<QString, 7> now = boxTexts();
    for (std::size_t i = 0; i < now.size(); ++i) {
        // Compares trimmed texts, so adding or removing surrounding spaces alone counts as no
        // change.
        if (now[i].trimmed() != m_loaded[i].trimmed())
            return true;
    }
    return false;
}

PartRecord FrmPtUpdDel::shownPart() const {
    PartRecord part;
    // The key is the loaded number; safety stock goes as text, already checked by
    // safetyStockValue.
    part.partNo = m_partNo;
    part.partName = txtPartName->text();
    part.partDesc = txtPartDesc->toPlainText();
    part.goodsModel = txtMchMod->text();
    part.makerName = txtMkName->text();
    part.safetyNum = txtSfStore->text();
    part.location = txtLocation->text();
    return part;
}

void FrmPtUpdDel::showError(const QString& description) {
    // Database errors use the client title, whereas the missing-part notice uses the window title.
    ui::MsgBox(this, description, QString::fromLatin1(core::kClientTitle), ui::MsgIcon::Critical);
}

void FrmPtUpdDel::cmdSave_Click() {
    // An empty m_partNo means LoadPart found no record.
    if (m_partNo.isEmpty() || !CheckPartEdit())
        return;
    ReplaceQuotes();
    if (!CheckPartChanged()) {
        // Message 314 is shown when every trimmed box matches the snapshot, and nothing is
        // written.
        ui::ShowMsgById(this, 314, ui::MsgIcon::Exclamation);
        return;
    }
    // The key rule lets "1.2.3" or "-" through; such text is no number the column can hold.
    if (!safetyStockValue(txtSfStore->text())) {
        ui::ShowMsgById(this, 295, ui::MsgIcon::Exclamation);
        txtSfStore->setFocus();
        return;
    }
    try {
        // False means no row was updated. The part is reported gone, the catalogue is reread, and
        // this window stays open.
        if (!updatePartRecord(core::db(), shownPart())) {
            ui::MsgBox(this, partGoneText(), windowTitle(), ui::MsgIcon::Information);
            ui::rereadRowsOf(kCatalogue);
            return;
        }
    } catch (const data::DbError& error) {
        showError(error.description());
        return;
    }
    finish();
}

void FrmPtUpdDel::cmdDel_Click() {
    if (txtPartNo->text().isEmpty() || m_partNo.isEmpty())
        return;
    const ui::MsgResult answer =
        ui::MsgBox(this, QStringLiteral("part_no=") + m_partNo + ui::MsgText(313), windowTitle(),
                   ui::MsgIcon::Question, ui::MsgButtons::YesNo, ui::MsgResult::No);
    if (answer != ui::MsgResult::Yes)
        return;
    ArchiveResult result;
    try {
        // Archives with the signed-in user and the current stamp. result.archived false is treated
        // as the row already gone.
        result = archivePart(core::db(), m_partNo, core::state().curUserId, core::NowStamp());
    } catch (const data::DbError& error) {
        showError(error.description());
        return;
    }
    if (!result.archived) {
        ui::MsgBox(this, partGoneText(), windowTitle(), ui::MsgIcon::Information);
        ui::rereadRowsOf(kCatalogue);
        return;
    }
    finish();
}

QString FrmPtUpdDel::partGoneText() const {
    // langIndex 1 selects the English text; any other value gives the Chinese one.
    if (core::state().langIndex == 1)
        return QStringLiteral("Part %1 no longer exists: another user has deleted it.")
            .arg(m_partNo);
    return QStringLiteral("物品 %1 已不存在：已被其他用户删除。").arg(m_partNo);
}

void FrmPtUpdDel::finish() {
    // The catalogue is reread after the window closes, so the list reflects the change or
    // deletion.
    ui::MsgBox(this, ui::MsgText(292), QStringLiteral("物品资料修改与删除成功！"),
               ui::MsgIcon::Information);
    ui::closeWorkWindow(this);
    ui::rereadRowsOf(kCatalogue);
}

void FrmPtUpdDel::cmdCancel_Click() {
    ui::closeWorkWindow(this);
}

} // namespace ledger
