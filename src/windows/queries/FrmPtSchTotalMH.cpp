/*
 * Declares the stock status query: the same filter boxes as the movement windows but no action
 * options, a StockStatus statement, and nine columns, the last three of which declare no width.
 */
#include "queries/FrmPtSchTotalMH.h"

#include "queries/CaptionArrays.h"

namespace queries {

namespace {

QueryDefinition stockStatusDefinition() {
    QueryDefinition def;
    def.windowName = QStringLiteral("FrmPtSchTotalMH");
    def.caption = QStringLiteral("结存查询");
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
    def.kind = QueryKind::StockStatus;
    def.checks = {
        {FilterId::PartNo, 308, true},     {FilterId::PartName, 309, true},
        {FilterId::User, 310, false},      {FilterId::Date, 311, false},
        {FilterId::PartMkName, 319, true}, {FilterId::MchMod, 322, true},
    };
    def.columns = {
        {1000, true},
        {1000, true},
        {800, true},
        {900, true},
        {900, true},
        {1700, true},
        {0, false, true, false},
        {0, false, true, false},
        {0, false, true, false},
    };
    // The movement list writes the same slots at each of its searches.
    def.captionArray = &ColumnCaptions;
    // Each bind rewrites the shared slots with the balance captions before the widths are set.
    // This window therefore shows its own texts even after the movement list has written there.
    def.fillCaptions = &SetBalanceCaptions;
    // A failed search shows no message here; the previous result, tab and grid come back as they
    // were.
    def.silentSearchErrors = true;
    def.resizeMarginTwips = 200;
    def.widthTwips = 12000;
    def.heightTwips = 7000;
    return def;
}

} // namespace

FrmPtSchTotalMH::FrmPtSchTotalMH(core::Session& session, QWidget* parent)
    : QueryForm(session, stockStatusDefinition(), parent) {}

} // namespace queries
