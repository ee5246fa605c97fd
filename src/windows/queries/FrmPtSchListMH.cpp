#include "queries/FrmPtSchListMH.h"
#include "ui/Widgets.h"

#include "corrections/CorrectionWindow.h"
#include "corrections/CorrectionsWindows.h"
#include "data/DbError.h"
#include "queries/ActionWord.h"
#include "queries/CaptionArrays.h"
#include "queries/RecordsetModel.h"
#include "session/Session.h"
#include "session/SharedRoutines.h"
#include "ui/Texts.h"
#include "ui/WorkWindows.h"

#include <QRadioButton>
#include <QTableView>

namespace queries {

namespace {

// The movement list's captions in ColumnCaptions slots 0 to 13 (the stock status window writes
// some of the same slots, so they are written before each search and after it).
void SetMovementCaptions(const core::Session& session) {
    static const char* const captions[] = {
        "物品编码", "物品名称", "操作类型", "最小单位数量", "结存",     "是否结存", "位置",
        "单号",     "记录日期", "操作人",   "调整原因",     "安全库存", "产品型号", "厂家",
    };
    QStringList& array = ColumnCaptions();
    int slot = 0;
    for (const char* caption : captions)
        array[slot++] = queryText(session, QString::fromUtf8(caption));
}

QueryDefinition movementListDefinition() {
    QueryDefinition def;
    def.windowName = QStringLiteral("FrmPtSchListMH");
    def.caption = QStringLiteral("出入库明细查询");
    def.filters = {
        {FilterId::PartNo, QStringLiteral("物品编码")},
        {FilterId::PartName, QStringLiteral("物品名称")},
        {FilterId::PartMkName, QStringLiteral("厂家")},
        {FilterId::MchMod, QStringLiteral("产品型号")},
        {FilterId::User, QStringLiteral("操作人")},
        {FilterId::Date, QStringLiteral("记录日期")},
        {FilterId::More, QStringLiteral("结存不低于安全库存")},
        {FilterId::Less, QStringLiteral("结存低于安全库存")},
    };
    def.optionCaptions = actionOptionCaptions();
    def.kind = QueryKind::MovementList;
    def.checks = {
        {FilterId::PartNo, 308, true},     {FilterId::PartName, 309, true},
        {FilterId::User, 310, false},      {FilterId::Date, 311, false},
        {FilterId::PartMkName, 319, true}, {FilterId::MchMod, 322, true},
    };
    constexpr std::uint8_t adjustmentOrAll = (1u << 3) | (1u << 4);
    def.columns = {
        {1200, true},
        {1200, true},
        {1200, true},
        {800, true},
        {800, true},
        {1200, true},
        {1200, true},
        {1200, true},
        {1200, true},
        {1200, true},
        {1200, true, true, true, adjustmentOrAll},
        {0, false, true, false},
        {0, false, true, false},
        {0, false, true, false},
    };
    def.captionArray = &ColumnCaptions;
    def.fillCaptions = &SetMovementCaptions;
    def.resizeMarginTwips = 0;
    def.widthTwips = 16000;
    def.heightTwips = 8000;
    return def;
}

} // namespace

FrmPtSchListMH::FrmPtSchListMH(core::Session& session, short listMode, QWidget* parent)
    : QueryForm(session, movementListDefinition(), parent)
    , m_listMode(listMode) {}

void FrmPtSchListMH::Form_Load() {
    whoCall = false;
    QueryForm::Form_Load();
    const int mode = m_listMode;
    Option1[static_cast<std::size_t>(mode >= 0 && mode <= 3 ? mode : 4)]->setChecked(true);
}

void FrmPtSchListMH::BeforeSearch() {
    SetMovementCaptions(m_session);
}

namespace {

// Said in the status bar when nothing opens: older than the correction limit of %1 days; an
// adjustment, which only administrators and managers change; a Guest, who changes nothing.
constexpr int kPastCorrectionLimit = 9332;
constexpr int kAdjustmentsNotForRole = 9333;
constexpr int kGuestChangesNothing = 9334;

} // namespace

void FrmPtSchListMH::DataGrid1_DblClick() {
    const core::Session& s = m_session;
    const data::Recordset* rows = Result();
    const int row = DataGrid1->currentIndex().row();
    if (!rows || model()->recordset() != rows || row < 0 || row >= rows->recordCount())
        return;
    if (!core::canCorrectPostings(s.role())) {
        ui::showStatus(ui::msgText(s, kGuestChangesNothing));
        return;
    }
    corrections::ListedRow listed;
    listed.partNo = rows->displayText(row, 0);
    listed.partName = rows->displayText(row, 1);
    listed.actionWord = rows->displayText(row, 2);
    listed.quantity = rows->value(row, 3);
    listed.balance = rows->value(row, 4);
    listed.isBalance = rows->displayText(row, 5) == QStringLiteral("是");
    listed.refNo = rows->value(row, 7);
    listed.fillDate = rows->value(row, 8).toDateTime();
    listed.staff = rows->displayText(row, 9);
    try {
        // Only the day counts, of the posting and of now.
        const QDate today =
            QDate::fromString(core::NowStamp().left(10), QStringLiteral("yyyy-MM-dd"));
        if (!corrections::mayOpenCorrection(s.role(), s.chgErrDays(), listed.fillDate.date(),
                                            today)) {
            // Nothing opens, but the clerk learns why instead of clicking again.
            ui::showStatus(ui::msgText(s, kPastCorrectionLimit).arg(s.chgErrDays()));
            return;
        }
        const std::optional<corrections::Action> action =
            corrections::actionOfWord(listed.actionWord);
        if (!action) {
            ui::msgBox(this, QStringLiteral("error！"), windowTitle(), ui::MsgIcon::Critical);
            return;
        }
        // The server would refuse the change only at its save: say so before anything opens.
        if (*action == corrections::Action::Adjust && !core::canAdjustStock(s.role())) {
            ui::showStatus(ui::msgText(s, kAdjustmentsNotForRole));
            return;
        }
        const std::optional<int> id = corrections::findPostingId(m_session.db(), listed);
        // Changed or deleted by someone else since the search: nothing opens.
        if (!id)
            return;
        whoCall = true;
        const QString reason = *action == corrections::Action::Adjust
                                   ? corrections::adjustmentReason(m_session.db(), *id)
                                   : QString();
        const QString kind = corrections::windowOfAction(*action);
        auto* window = dynamic_cast<corrections::CorrectionWindow*>(ui::reopenWorkWindow(kind));
        if (!window)
            return;
        window->fillFromList(QString::number(*id), listed, reason);
        window->show();
        window->takeListedState(listed.isBalance, listed.quantity.toInt(),
                                *action == corrections::Action::Adjust ? reason
                                                                       : rows->displayText(row, 7));
    } catch (const data::DbError&) {
        // The double-click ends silently when the row cannot be read again.
    }
}

void FrmPtSchListMH::rereadRows() {
    if (whoCall)
        QueryForm::rereadRows();
}

} // namespace queries
