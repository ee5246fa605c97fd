#include "queries/FrmSchInfoINa.h"

#include "ledger/PartMaintenance.h"
#include "ledger/Posting.h"
#include "queries/RecordsetModel.h"
#include "session/AppState.h"
#include "session/SharedRoutines.h"
#include "ui/PartPick.h"
#include "ui/WorkWindows.h"

#include <QTableView>

namespace queries {

namespace {

QueryDefinition catalogueDefinition() {
    QueryDefinition def;
    def.windowName = QStringLiteral("FrmSchInfoINa");
    def.caption = QStringLiteral("物品资料查询");
    def.filters = {
        {FilterId::PartNo, QStringLiteral("物品编码")},
        {FilterId::PartName, QStringLiteral("物品名称")},
        {FilterId::MchMod, QStringLiteral("物品型号")},
        {FilterId::PartMkName, QStringLiteral("厂商名称")},
        {FilterId::Location, QStringLiteral("存放位置")},
        {FilterId::User, QStringLiteral("录入人")},
        {FilterId::Date, QStringLiteral("录入日期")},
    };
    def.baseSql = QStringLiteral(
        "       SELECT Part_No, Part_Name, Part_desc, goods_model, mk_name, safety_num, location, "
        "       inDate , filler"
        " From   zeverave.tb_part "
        " WHERE Part_No IS NOT NULL ");
    def.checks = {
        {FilterId::PartNo, 308, true},     {FilterId::PartName, 309, false},
        {FilterId::MchMod, 322, true},     {FilterId::Location, 364, false},
        {FilterId::PartMkName, 319, true}, {FilterId::User, 310, false},
        {FilterId::Date, 311, false},
    };
    def.conditions = {
        {FilterId::User, QStringLiteral(" and  filler =?")},
        // The end bound is the midnight after the end day, excluded.
        {FilterId::Date, QStringLiteral(" and indate>=? and indate<? ")},
        {FilterId::PartName, QStringLiteral(" and part_name  like ?")},
        {FilterId::PartNo, QStringLiteral(" and part_no like ?")},
        {FilterId::Location, QStringLiteral(" and location like ?")},
        {FilterId::MchMod, QStringLiteral(" and goods_model like ?")},
        {FilterId::PartMkName, QStringLiteral(" and (mk_name like ?)")},
    };
    def.tailSql = QStringLiteral(" order by part_no,part_name ");
    def.columns = {
        {700}, {900}, {900}, {600}, {600}, {600}, {800}, {1300}, {800, false, false},
    };
    def.resizeMarginTwips = 400;
    def.widthTwips = 12000;
    def.heightTwips = 7000;
    return def;
}

} // namespace

FrmSchInfoINa::FrmSchInfoINa(QWidget* parent)
    : QueryForm(catalogueDefinition(), parent) {}

void FrmSchInfoINa::FillCaptions() {
    if (!m_captionsFilled) {
        core::AppState& s = core::state();
        // A missing row, or a language the texts were not loaded in, leaves the caption empty.
        const bool hasLanguage = s.msgRs.hasColumn(s.langColumn());
        for (int i = 0; i < 8; ++i) {
            QString caption;
            s.msgRs.setFilter(data::Filter::equals(QStringLiteral("id"), 503 + i));
            if (hasLanguage && s.msgRs.recordCount() > 0)
                caption = s.msgRs.field(s.langColumn()).toString(); // null reads as empty
            m_captions[i] = caption;
        }
        m_captionsFilled = true;
    }
    m_captions[8] = QStringLiteral("filler");
}

QString PickCallerWindowName(int pickCaller) {
    switch (pickCaller) {
    case 1:
        return QStringLiteral("FrmPtIN");
    case 2:
        return QStringLiteral("FrmPtOUT");
    case 3:
        return QStringLiteral("FrmPtBACK");
    case 4:
        return QStringLiteral("FrmPtAdjust");
    default:
        return {};
    }
}

void FrmSchInfoINa::DataGrid1_DblClick() {
    core::AppState& s = core::state();
    const data::Recordset* rows = Result();
    const int row = DataGrid1->currentIndex().row();
    if (s.curRole == 4 || !rows || model()->recordset() != rows || row < 0 ||
        row >= rows->recordCount())
        return;
    const QString callerName = PickCallerWindowName(s.pickCaller);
    if (callerName.isEmpty()) {
        openMaintenance(rows->displayText(row, 0), rows->value(row, 7));
        return;
    }
    QWidget* caller = ui::findWorkWindow(callerName);
    if (!caller)
        caller = ui::openWorkWindow(callerName);
    auto* target = dynamic_cast<ui::PartPickTarget*>(caller);
    if (!target)
        return;
    const QString partNo = rows->displayText(row, 0);
    s.pickedPartNo = partNo;
    s.pickCaller = 0;
    // The catalogue is done before the caller takes the number: a lookup that fails there
    // leaves no half-finished pick behind.
    UnloadWindow();
    target->ReceivePickedPart(partNo);
}

void FrmSchInfoINa::openMaintenance(const QString& partNo, const QVariant& registered) {
    core::AppState& s = core::state();
    if (!ui::unloadWorkWindow(QStringLiteral("FrmPtUpdDel")))
        return;
    s.editPartNo = partNo;
    // NowStamp keeps hours and minutes, so on the last allowed day's midnight only 00:00 passes.
    const QDateTime now =
        QDateTime::fromString(core::NowStamp(), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!ledger::maySelectPartForMaintenance(s.curRole, s.chgErrDays, now,
                                             registered.toDateTime().date()))
        return;
    if (!ledger::PartExists(core::db(), s.editPartNo))
        return;
    ui::openWorkWindow(QStringLiteral("FrmPtUpdDel"));
}

} // namespace queries
