#include "ledger/FrmPtNewIN.h"

#include "core/AppState.h"
#include "core/Numbers.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "ledger/PartLookup.h"
#include "ledger/Posting.h"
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

QLineEdit* box(QWidget* parent, const char* name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    return edit;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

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

    lblPartNo = label(this, "lblPartNo", QStringLiteral("物品编码"));
    txtPartNo = box(this, "txtPartNo", 30);
    lblPartName = label(this, "lblPartName", QStringLiteral("物品名称"));
    txtPartName = box(this, "txtPartName", 100);
    lblPartDesc = label(this, "lblPartDesc", QStringLiteral("物品说明"));
    txtPartDesc = new QPlainTextEdit(this);
    txtPartDesc->setObjectName(QStringLiteral("txtPartDesc"));
    txtPartDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtPartDesc->setTabChangesFocus(true);
    txtPartDesc->setFixedHeight(64);
    lblMchMod = label(this, "lblMchMod", QStringLiteral("物品型号"));
    txtMchMod = box(this, "txtMchMod", 30);
    lblMkName = label(this, "lblMkName", QStringLiteral("厂商名称"));
    txtMkName = box(this, "txtMkName", 100);
    lblSfStore = label(this, "lblSfStore", QStringLiteral("安全库存"));
    txtSfStore = box(this, "txtSfStore", 6);
    lblLocation = label(this, "lblLocation", QStringLiteral("存放位置"));
    txtLocation = box(this, "txtLocation", 100);
    cmdSave = new QPushButton(QStringLiteral("保存"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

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

void FrmPtNewIN::limitDescription() {
    const QString text = txtPartDesc->toPlainText();
    if (text.size() <= kDescriptionLength)
        return;
    const QSignalBlocker blocker(txtPartDesc);
    txtPartDesc->setPlainText(text.left(kDescriptionLength));
    txtPartDesc->moveCursor(QTextCursor::End);
}

void FrmPtNewIN::moveFocusOn(QWidget* from) {
    for (QWidget* next = from->nextInFocusChain(); next && next != from;
         next = next->nextInFocusChain()) {
        if (!isAncestorOf(next) || !(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() ||
            !next->isVisibleTo(this))
            continue;
        next->setFocus(Qt::TabFocusReason);
        return;
    }
}

bool FrmPtNewIN::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == txtSfStore) {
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
    try {
        // As typed, not trimmed.
        if (PartExists(core::db(), txtPartNo->text())) {
            ui::ShowMsgById(this, 476, ui::MsgIcon::Exclamation);
            txtPartNo->setFocus();
        }
    } catch (const data::DbError& error) {
        ui::MsgBox(this, error.description(), windowTitle(), ui::MsgIcon::Critical);
    }
}

void FrmPtNewIN::txtSfStore_GotFocus() {
    if (txtSfStore->text().isEmpty())
        txtSfStore->setText(QStringLiteral("1"));
    txtSfStore->selectAll();
    QTimer::singleShot(0, txtSfStore, &QLineEdit::selectAll);
}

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
    const auto refuse = [this](const QString& text, QWidget* focus) {
        ui::MsgBox(this, text, windowTitle(), ui::MsgIcon::Exclamation);
        if (focus)
            focus->setFocus();
        return false;
    };
    const QString partNo = txtPartNo->text().trimmed();
    if (partNo.isEmpty())
        return refuse(QStringLiteral("请填写物品编码！"), txtPartNo);
    if (partNo.size() < 3)
        return refuse(QStringLiteral("请填写正确的物品编码！"), txtPartNo);
    if (txtPartName->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请填写物品名称！"), txtPartName);
    if (txtLocation->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请填写存放位置！"), txtLocation);
    return true;
}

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
    ReplaceQuotes();
    NewPart part;
    part.partNo = txtPartNo->text();
    part.partName = txtPartName->text();
    part.partDesc = txtPartDesc->toPlainText();
    part.goodsModel = txtMchMod->text();
    part.makerName = txtMkName->text();
    part.safetyNum = core::ToInt32(core::Val(txtSfStore->text()));
    part.location = txtLocation->text();
    part.userId = core::state().curUserId;
    try {
        InsertPart(core::db(), part);
    } catch (const data::DbError& error) {
        // The number may have been registered since it was checked, here or by another clerk.
        if (error.isDuplicateKey()) {
            ui::ShowMsgById(this, 476, ui::MsgIcon::Exclamation);
            txtPartNo->setFocus();
        } else {
            ui::MsgBox(this, error.description(), windowTitle(), ui::MsgIcon::Critical);
        }
        return;
    }
    ui::MsgBox(this, ui::MsgText(292), QStringLiteral("新物品资料录入成功！"),
               ui::MsgIcon::Information);
    ClearAllText();
    txtPartNo->setFocus();
}

void FrmPtNewIN::cmdCancel_Click() {
    ui::closeWorkWindow(this);
}

} // namespace ledger
