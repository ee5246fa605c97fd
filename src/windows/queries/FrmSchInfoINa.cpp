/*
 * Sets up the part catalogue query and its double-click. The grid's captions are message texts
 * read once per window. A double-click does one of two things. When a posting window is named by
 * pickCaller, it opens that window if needed, closes the catalogue and hands over the part number.
 * From the menu, it opens part maintenance once the role, correction-day and existence checks
 * pass.
 */
#include "queries/FrmSchInfoINa.h"

#include "ledger/PartMaintenance.h"
#include "ledger/Posting.h"
#include "queries/RecordsetModel.h"
#include "session/Session.h"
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
    def.kind = QueryKind::Catalogue;
    def.checks = {
        {FilterId::PartNo, 308, true},     {FilterId::PartName, 309, false},
        {FilterId::MchMod, 322, true},     {FilterId::Location, 364, false},
        {FilterId::PartMkName, 319, true}, {FilterId::User, 310, false},
        {FilterId::Date, 311, false},
    };
    // Only the ninth column declares anything beyond a width; the eighth holds the value that a
    // menu double-click reads as the registration date.
    def.columns = {
        {700}, {900}, {900}, {600}, {600}, {600}, {800}, {1300}, {800, false, false},
    };
    def.resizeMarginTwips = 400;
    def.widthTwips = 12000;
    def.heightTwips = 7000;
    return def;
}

} // namespace

FrmSchInfoINa::FrmSchInfoINa(core::Session& session, QString pickCaller, QWidget* parent)
    : QueryForm(session, catalogueDefinition(), parent)
    , m_pickCaller(std::move(pickCaller)) {}

void FrmSchInfoINa::FillCaptions() {
    // Message texts are read on the first fill only. Slots 0 to 7 take messages 503 to 510, so
    // column 3 gets message 506.
    if (!m_captionsFilled) {
        // A missing row, or a language the texts were not loaded in, leaves the caption empty.
        for (int i = 0; i < 8; ++i)
            m_captions[i] = m_session.messageTextIfAny(503 + i).value_or(QString());
        m_captionsFilled = true;
    }
    // Slot 8 is set at every fill, whether or not the messages were read.
    m_captions[8] = QStringLiteral("filler");
}

void FrmSchInfoINa::DataGrid1_DblClick() {
    const data::Recordset* rows = Result();
    const int row = DataGrid1->currentIndex().row();
    // Nothing happens for roles that may not correct postings, before any search, while the grid
    // shows only a search's first screen, or on a row outside the result.
    if (!core::canCorrectPostings(m_session.role()) || !rows || model()->recordset() != rows ||
        row < 0 || row >= rows->recordCount())
        return;
    const QString callerName = m_pickCaller;
    if (callerName.isEmpty()) {
        openMaintenance(rows->displayText(row, 0), rows->value(row, 7));
        return;
    }
    QWidget* caller = ui::findWorkWindow(callerName);
    if (!caller)
        caller = ui::openWorkWindow(callerName);
    auto* target = dynamic_cast<ui::PartPickTarget*>(caller);
    // A window of that kind that cannot take a pick leaves the catalogue open.
    if (!target)
        return;
    // This is a local copy, so the number outlives whatever closing the catalogue does to its
    // rows.
    const QString partNo = rows->displayText(row, 0);
    // The catalogue is done before the caller takes the number: a lookup that fails there
    // leaves no half-finished pick behind.
    UnloadWindow();
    target->ReceivePickedPart(partNo);
}

void FrmSchInfoINa::openMaintenance(const QString& partNo, const QVariant& registered) {
    const core::Session& s = m_session;
    // An open maintenance window is unloaded before another part is chosen; if it does not unload,
    // nothing further happens.
    if (!ui::unloadWorkWindow(QStringLiteral("FrmPtUpdDel")))
        return;
    // NowStamp keeps hours and minutes, so on the last allowed day's midnight only 00:00 passes.
    const QDateTime now =
        QDateTime::fromString(core::NowStamp(), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!ledger::maySelectPartForMaintenance(s.role(), s.chgErrDays(), now,
                                             registered.toDateTime().date()))
        return;
    // A part deleted since the search opens nothing.
    if (!ledger::partExists(m_session.db(), partNo))
        return;
    ui::openPartMaintenance(partNo);
}

} // namespace queries
