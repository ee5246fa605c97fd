/*
 * Declares the money totals query. Its statement comes from the MoneyTotals query kind, not from
 * text written here, and it shares the money list's filters and checks.
 */
#include "queries/FrmMoneySchTotalMH.h"

#include "queries/ActionWord.h"
#include "queries/CaptionArrays.h"

namespace queries {

namespace {

QueryDefinition moneyTotalsDefinition() {
    QueryDefinition def;
    def.windowName = QStringLiteral("FrmMoneySchTotalMH");
    def.caption = QStringLiteral("金额汇总查询");
    def.filters = {
        {FilterId::PartNo, QStringLiteral("物品编码")},
        {FilterId::PartName, QStringLiteral("物品名称")},
        {FilterId::PartMkName, QStringLiteral("厂家")},
        {FilterId::MchMod, QStringLiteral("产品型号")},
        {FilterId::User, QStringLiteral("操作人")},
        {FilterId::Date, QStringLiteral("操作日期")},
        {FilterId::More, QStringLiteral("结存不低于安全库存")},
        {FilterId::Less, QStringLiteral("结存低于安全库存")},
    };
    def.optionCaptions = actionOptionCaptions();
    // Index 4 is the all-actions option, which QueryForm::Form_Load ticks when the window opens.
    def.initialOption = 4;
    def.kind = QueryKind::MoneyTotals;
    // The maker text is neither tested nor cleaned here.
    def.checks = {
        {FilterId::PartNo, 308, true}, {FilterId::PartName, 309, true},
        {FilterId::User, 310, false},  {FilterId::Date, 311, false},
        {FilterId::MchMod, 322, true},
    };
    def.columns = {{1000, true}, {1000, true}, {1000, true},
                   {1000, true}, {1100, true}, {1200, true}};
    // Captions() hands out the shared money-total array, and FillCaptions writes it through the
    // function below; there is one slot for each of the six columns.
    def.captionArray = &MoneyTotalCaptions;
    def.fillCaptions = &SetMoneyTotalCaptions;
    // The margin is above zero, so every resize shows the tab last chosen again.
    def.resizeMarginTwips = 200;
    def.widthTwips = 12000;
    def.heightTwips = 7000;
    return def;
}

} // namespace

FrmMoneySchTotalMH::FrmMoneySchTotalMH(core::Session& session, QWidget* parent)
    : QueryForm(session, moneyTotalsDefinition(), parent) {}

} // namespace queries
