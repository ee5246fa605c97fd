/*
 * Runs the ledger self-check and the repairs from a query window that only the checking role may
 * use. BeforeSearch runs a full or an incremental check before the base search lists the findings,
 * and m_fullCheck decides which one. That flag is true only while cmdFullCheck_Click is running.
 * The repair buttons read part_no from the current result, ask for confirmation, and repair each
 * part through the ledger routines. They then report the counts and search again, so the list
 * shows what the repair left.
 */
#include "queries/FrmLedgerCheck.h"

#include "base/Titles.h"
#include "data/DbError.h"
#include "ledger/LedgerCheck.h"
#include "session/Session.h"
#include "session/SharedRoutines.h"
#include "ui/Dialogs.h"
#include "ui/Texts.h"
#include "ui/Widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>

namespace queries {

namespace {

// Message rows of the column captions, in column order: ten in a row, then the sums column's.
constexpr int kFirstCaption = 9200;
// The sums column's caption lies outside the 9200 run because 9210 to 9217 hold this window's
// messages.
constexpr int kSumsCaption = 9218;
constexpr int kCaptionCount = 11;

constexpr int kAskRepairOne = 9210;
constexpr int kAskRepairAll = 9211;
constexpr int kRepaired = 9212;
constexpr int kNothingToRepair = 9213;
constexpr int kNotRegistered = 9214;
constexpr int kOutOfRange = 9215;
constexpr int kChooseFirst = 9216;
constexpr int kAbout = 9217;

QueryDefinition ledgerCheckDefinition() {
    QueryDefinition def;
    def.windowName = QStringLiteral("FrmLedgerCheck");
    def.caption = QStringLiteral("账目自检");
    def.kind = QueryKind::LedgerCheck;
    def.columns = {{1200, false}, {2000, false}, {1200, true}, {1100, true},
                   {1100, true},  {1000, true},  {1000, true}, {1000, true},
                   {1000, true},  {1000, true},  {1200, true}};
    def.resizeMarginTwips = 200;
    def.widthTwips = 15000;
    def.heightTwips = 7000;
    return def;
}

QString title() {
    return QString::fromLatin1(core::kClientTitle);
}

} // namespace

FrmLedgerCheck::FrmLedgerCheck(core::Session& session, QWidget* parent)
    : QueryForm(session, ledgerCheckDefinition(), parent) {
    cmdFullCheck = ui::newButton(this, "cmdFullCheck", QStringLiteral("全面检查"));
    cmdRepair = ui::newButton(this, "cmdRepair", QStringLiteral("修复"));
    cmdRepairAll = ui::newButton(this, "cmdRepairAll", QStringLiteral("全部修复"));
    // The label goes on the first tab page and is inserted first with stretch 1, but only when
    // that page's layout is a box layout. Otherwise it is parented to the page but not laid out.
    lblAbout = ui::newLabel(SSTab1->widget(0), "lblAbout", {});
    lblAbout->setWordWrap(true);
    lblAbout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (auto* page = qobject_cast<QBoxLayout*>(SSTab1->widget(0)->layout()))
        page->insertWidget(0, lblAbout, 1);
    addCommandButton(cmdFullCheck);
    addCommandButton(cmdRepair);
    addCommandButton(cmdRepairAll);
    connect(cmdFullCheck, &QPushButton::clicked, this, &FrmLedgerCheck::cmdFullCheck_Click);
    connect(cmdRepair, &QPushButton::clicked, this, &FrmLedgerCheck::cmdRepair_Click);
    connect(cmdRepairAll, &QPushButton::clicked, this, &FrmLedgerCheck::cmdRepairAll_Click);
}

QStringList& FrmLedgerCheck::Captions() {
    static QStringList captions(kCaptionCount);
    return captions;
}

void FrmLedgerCheck::FillCaptions() {
    QStringList& captions = Captions();
    for (int i = 0; i < kCaptionCount; ++i)
        captions[i] =
            ui::msgText(m_session, i < kCaptionCount - 1 ? kFirstCaption + i : kSumsCaption);
}

void FrmLedgerCheck::RetranslateOwnTexts() {
    // The label is set before the base retranslation runs.
    lblAbout->setText(ui::msgText(m_session, kAbout));
    QueryForm::RetranslateOwnTexts();
}

void FrmLedgerCheck::Form_Load() {
    QueryForm::Form_Load();
    // Only administrators reach the window from the menu; nobody else may run or repair.
    for (QPushButton* button : {cmdSch, cmdFullCheck, cmdRepair, cmdRepairAll})
        button->setEnabled(core::canCheckLedger(m_session.role()));
}

void FrmLedgerCheck::BeforeSearch() {
    // The list shows the findings as this pass leaves them.
    if (m_fullCheck)
        ledger::runLedgerCheck(m_session.db(), m_session.userId(), core::NowStamp());
    else
        ledger::runIncrementalLedgerCheck(m_session.db(), m_session.userId(), core::NowStamp());
}

// The role is checked again here, so a click that comes in anyway does nothing.
void FrmLedgerCheck::cmdFullCheck_Click() {
    if (!core::canCheckLedger(m_session.role()))
        return;
    m_fullCheck = true;
    // The guard clears the flag on every way out, including an exception, so later plain searches
    // fall back to the incremental pass.
    const auto done = qScopeGuard([this] { m_fullCheck = false; });
    cmdSch_Click();
}

QString FrmLedgerCheck::chosenPart() const {
    const data::Recordset* rows = Result();
    const int row = DataGrid1->currentIndex().row();
    // Returns an empty string when there is no result, no current row (row -1), or a row past the
    // end, and cmdRepair_Click treats that as "choose first".
    if (!rows || row < 0 || row >= rows->recordCount())
        return {};
    return rows->value(row, rows->columnIndex(QStringLiteral("part_no"))).toString();
}

void FrmLedgerCheck::cmdRepair_Click() {
    if (!core::canCheckLedger(m_session.role()))
        return;
    const QString part = chosenPart();
    if (part.isEmpty()) {
        ui::ShowMsgById(m_session, this, kChooseFirst, ui::MsgIcon::Exclamation);
        return;
    }
    // The message's %1 receives the part number.
    if (ui::msgBox(this, ui::msgText(m_session, kAskRepairOne).arg(part), title(),
                   ui::MsgIcon::Question, ui::MsgButtons::YesNo) != ui::MsgResult::Yes)
        return;
    repairParts({part});
}

void FrmLedgerCheck::cmdRepairAll_Click() {
    if (!core::canCheckLedger(m_session.role()))
        return;
    const data::Recordset* rows = Result();
    if (!rows || rows->isEmpty()) {
        ui::ShowMsgById(m_session, this, kNothingToRepair, ui::MsgIcon::Information);
        return;
    }
    QStringList parts;
    const int column = rows->columnIndex(QStringLiteral("part_no"));
    // Every listed row contributes its part_no, so the confirmation count equals the number of
    // rows shown.
    for (int row = 0; row < rows->recordCount(); ++row)
        parts << rows->value(row, column).toString();
    if (ui::msgBox(this, ui::msgText(m_session, kAskRepairAll).arg(parts.size()), title(),
                   ui::MsgIcon::Question, ui::MsgButtons::YesNo) != ui::MsgResult::Yes)
        return;
    repairParts(parts);
}

void FrmLedgerCheck::repairParts(const QStringList& parts) {
    int repaired = 0;
    int balanceRows = 0;
    int markRows = 0;
    QStringList notRegistered;
    QStringList outOfRange;
    QString failure;
    // Parts are repaired one at a time. A Sound part adds nothing to any tally, and PartMissing
    // and BalanceOutOfRange are collected by name for the report.
    for (const QString& part : parts) {
        try {
            const ledger::RepairResult result = ledger::repairPartLedger(
                m_session.db(), part, m_session.userId(), core::NowStamp());
            switch (result.outcome) {
            case ledger::RepairResult::Outcome::Repaired:
                ++repaired;
                balanceRows += result.balanceRows;
                markRows += result.markRows;
                break;
            case ledger::RepairResult::Outcome::Sound:
                break;
            case ledger::RepairResult::Outcome::PartMissing:
                notRegistered << part;
                break;
            case ledger::RepairResult::Outcome::BalanceOutOfRange:
                outOfRange << part;
                break;
            }
        } catch (const data::DbError& error) {
            // The failed part's unit rolled back; the parts before it stay repaired.
            failure = error.description();
            // Stops at the first database error, so parts after the failing one are not attempted.
            break;
        }
    }
    QStringList report{
        ui::msgText(m_session, kRepaired).arg(repaired).arg(balanceRows).arg(markRows)};
    if (!notRegistered.isEmpty())
        report
            << ui::msgText(m_session, kNotRegistered).arg(notRegistered.join(QStringLiteral(", ")));
    if (!outOfRange.isEmpty())
        report << ui::msgText(m_session, kOutOfRange).arg(outOfRange.join(QStringLiteral(", ")));
    if (!failure.isEmpty())
        report << failure;
    // The information icon is shown only when no part failed, was missing or was out of range, and
    // the exclamation icon otherwise.
    const bool clean = failure.isEmpty() && notRegistered.isEmpty() && outOfRange.isEmpty();
    ui::msgBox(this, report.join(QLatin1Char('\n')), title(),
               clean ? ui::MsgIcon::Information : ui::MsgIcon::Exclamation);
    // The search runs again with m_fullCheck false, so the refreshed list comes from an
    // incremental pass over the repaired ledger.
    cmdSch_Click();
}

} // namespace queries
