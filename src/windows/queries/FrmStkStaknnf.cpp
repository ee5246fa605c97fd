/*
 * Declares the movement totals query: the MovementTotals statement, action options opened on all
 * actions, and four columns captioned from the window's own list.
 */
#include "queries/FrmStkStaknnf.h"

#include "queries/ActionWord.h"

namespace queries {

namespace {

QueryDefinition movementTotalsDefinition() {
    QueryDefinition def;
    def.windowName = QStringLiteral("FrmStkStaknnf");
    def.caption = QStringLiteral("出入库汇总查询");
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
    def.initialOption = 4;
    def.kind = QueryKind::MovementTotals;
    // The maker text is neither tested nor cleaned here: an empty one keeps every named maker.
    def.checks = {
        {FilterId::PartNo, 308, true}, {FilterId::PartName, 309, true},
        {FilterId::User, 310, false},  {FilterId::Date, 311, false},
        {FilterId::MchMod, 322, true},
    };
    // Part number and name get twice the width of the action and total columns.
    def.columns = {{2000, true}, {2000, true}, {1000, true}, {1000, true}};
    // These are used because no caption array or fill function is set. Each fill copies the four
    // captions into the window's own list and translates each one, so a language change shows at
    // the next fill.
    def.ownCaptions = {QStringLiteral("物品编码"), QStringLiteral("物品名称"),
                       QStringLiteral("操作类型"), QStringLiteral("出入库总数")};
    def.resizeMarginTwips = 200;
    def.widthTwips = 12000;
    def.heightTwips = 7000;
    return def;
}

} // namespace

FrmStkStaknnf::FrmStkStaknnf(core::Session& session, QWidget* parent)
    : QueryForm(session, movementTotalsDefinition(), parent) {}

} // namespace queries
