/*
 * Edits or deletes one existing part, named by the number given at construction. Form_Load reads
 * the part into the boxes and keeps a snapshot of their texts. Save checks the input, refuses an
 * unchanged form and writes the shown fields. Delete asks first, then archives the part under the
 * user and the current time. When the update or archive reports no row, the part has gone: a
 * message says so and the catalogue window rereads its rows. On success a message is shown, the
 * window closes and the catalogue rereads.
 */
#include "ledger/FrmPtUpdDel.h"
#include "base/Numbers.h"

#include "base/Titles.h"
#include "data/DbError.h"
#include "ledger/Posting.h"
#include "ledger/PostingWindow.h"
#include "session/Session.h"
#include "session/SharedRoutines.h"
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

const QString kCatalogue = QStringLiteral("FrmSchInfoINa");

} // namespace

FrmPtUpdDel::FrmPtUpdDel(core::Session& session, QString editPartNo, QWidget* parent)
    : PartForm(session, QStringLiteral("FrmPtUpdDel"), QStringLiteral("物品资料修改与删除"), parent)
    , m_editPartNo(std::move(editPartNo)) {
    // The number is never changed: it names the part being edited.
    txtPartNo->setReadOnly(true);
    // Without focus, Tab skips the read-only number box.
    txtPartNo->setFocusPolicy(Qt::NoFocus);
    txtPartNo->setStyleSheet(QStringLiteral("QLineEdit { background: #e0e0e0; }"));
    cmdDel = ui::newButton(this, "cmdDel", QStringLiteral("删除"));
    layOut({cmdSave, cmdDel, cmdCancel});
    connect(cmdSave, &QPushButton::clicked, this, &FrmPtUpdDel::cmdSave_Click);
    connect(cmdDel, &QPushButton::clicked, this, &FrmPtUpdDel::cmdDel_Click);
}

void FrmPtUpdDel::Form_Load() {
    ui::captionsFollowLanguage(m_session, this);
    LoadPart(m_editPartNo);
    ui::placeWorkWindow(this);
}

// If the part cannot be read, m_partNo stays empty and the boxes stay blank, so Save and Delete
// both return at once.
void FrmPtUpdDel::LoadPart(const QString& partNo) {
    const std::optional<PartRecord> part = loadPartRecord(m_session.db(), partNo);
    if (!part)
        return;
    m_partNo = part->partNo;
    txtPartNo->setText(part->partNo);
    txtPartName->setText(part->partName);
    txtPartDesc->setPlainText(part->partDesc);
    txtMchMod->setText(part->goodsModel);
    txtMkName->setText(part->makerName);
    txtSfStore->setText(part->safetyNum);
    txtLocation->setText(part->location);
    // Snapshot of the loaded texts, which CheckPartChanged compares against.
    m_loaded = boxTexts();
}

bool FrmPtUpdDel::CheckPartEdit() {
    // The trimmed number must have at least 3 characters (message 293).
    if (txtPartNo->text().trimmed().size() < 3) {
        ui::ShowMsgById(m_session, this, 293, ui::MsgIcon::Exclamation);
        txtPartNo->setFocus();
        return false;
    }
    // Counts the non-empty texts among the seven boxes, untrimmed: the number, the name and one
    // more field make 3, which passes.
    int filled = 0;
    for (const QString& text : boxTexts())
        filled += text.isEmpty() ? 0 : 1;
    if (filled < 3) {
        ui::ShowMsgById(m_session, this, 294, ui::MsgIcon::Exclamation);
        return false;
    }
    return true;
}

bool FrmPtUpdDel::CheckPartChanged() const {
    const std::array<QString, 7> now = boxTexts();
    for (std::size_t i = 0; i < now.size(); ++i) {
        // Trimmed texts are compared, so adding or removing only blanks around a value counts as
        // no change and gets message 314.
        if (now[i].trimmed() != m_loaded[i].trimmed())
            return true;
    }
    return false;
}

PartRecord FrmPtUpdDel::shownPart() const {
    PartRecord part;
    // The number comes from the loaded record, not from the box.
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
    ui::msgBox(this, description, QString::fromLatin1(core::kClientTitle), ui::MsgIcon::Critical);
}

void FrmPtUpdDel::cmdSave_Click() {
    if (m_partNo.isEmpty() || !CheckPartEdit())
        return;
    // Quotes are replaced before the change test, so the comparison is made on the text that would
    // be written.
    ReplaceQuotes();
    if (!CheckPartChanged()) {
        ui::ShowMsgById(m_session, this, 314, ui::MsgIcon::Exclamation);
        return;
    }
    // The key rule lets "1.2.3" or "-" through; such text is no number the column can hold.
    if (!safetyStockValue(txtSfStore->text())) {
        ui::ShowMsgById(m_session, this, 295, ui::MsgIcon::Exclamation);
        txtSfStore->setFocus();
        return;
    }
    try {
        // A false result means no row matched the number: the part was removed meanwhile, and the
        // window stays open.
        if (!updatePartRecord(m_session.db(), shownPart())) {
            ui::msgBox(this, partGoneText(), windowTitle(), ui::MsgIcon::Information);
            ui::rereadRowsOf(kCatalogue);
            return;
        }
    } catch (const data::DbError& error) {
        // Database errors are shown under the client title, and the form is left as it is.
        showError(error.description());
        return;
    }
    finish();
}

void FrmPtUpdDel::cmdDel_Click() {
    if (txtPartNo->text().isEmpty() || m_partNo.isEmpty())
        return;
    // The question names the part and defaults to No.
    const ui::MsgResult answer =
        ui::msgBox(this, QStringLiteral("part_no=") + m_partNo + ui::msgText(m_session, 313),
                   windowTitle(), ui::MsgIcon::Question, ui::MsgButtons::YesNo, ui::MsgResult::No);
    if (answer != ui::MsgResult::Yes)
        return;
    ArchiveResult result;
    try {
        result = archivePart(m_session.db(), m_partNo, m_session.userId(), core::NowStamp());
    } catch (const data::DbError& error) {
        showError(error.description());
        return;
    }
    // Not archived means the part was already gone; the catalogue rereads so it no longer lists
    // it.
    if (!result.archived) {
        ui::msgBox(this, partGoneText(), windowTitle(), ui::MsgIcon::Information);
        ui::rereadRowsOf(kCatalogue);
        return;
    }
    finish();
}

QString FrmPtUpdDel::partGoneText() const {
    // Language index 1 gets the English text; any other index gets the Chinese one.
    if (m_session.langIndex() == 1)
        return QStringLiteral("Part %1 no longer exists: another user has deleted it.")
            .arg(m_partNo);
    return QStringLiteral("物品 %1 已不存在：已被其他用户删除。").arg(m_partNo);
}

void FrmPtUpdDel::finish() {
    ui::msgBox(this, ui::msgText(m_session, 292), QStringLiteral("物品资料修改与删除成功！"),
               ui::MsgIcon::Information);
    // The window closes before the catalogue rereads its rows, so the list shows the edited or
    // archived part.
    ui::closeWorkWindow(this);
    ui::rereadRowsOf(kCatalogue);
}

} // namespace ledger
