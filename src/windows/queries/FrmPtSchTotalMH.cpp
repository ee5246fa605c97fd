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
    def.baseSql = QStringLiteral(
        "          SELECT a.Part_NO, b.Part_Name, a.balance, b.location, b.safety_num, "
        "a.Fill_Date,a.staff, b.goods_model ,b.mk_name "
        " FROM  zeverave.tb_store a ,zeverave.tb_part b "
        "   where a.Part_NO = b.Part_No"
        " and a.isBalance = 'Y' ");
    def.checks = {
        {FilterId::PartNo, 308, true},     {FilterId::PartName, 309, true},
        {FilterId::User, 310, false},      {FilterId::Date, 311, false},
        {FilterId::PartMkName, 319, true}, {FilterId::MchMod, 322, true},
    };
    // Only current rows are read, so user and date select parts by their last movement.
    def.conditions = {
        {FilterId::User, QStringLiteral(" and  staff = ?")},
        {FilterId::Date, QStringLiteral(" and fill_date>=? and fill_date<? ")},
        {FilterId::More, QStringLiteral(" and a.isbalance ='Y' and a.balance>=b.safety_num  ")},
        {FilterId::Less, QStringLiteral(" and a.isbalance ='Y' and a.balance<b.safety_num  ")},
        {FilterId::PartMkName, QStringLiteral(" and  mk_name like ? ")},
        {FilterId::MchMod, QStringLiteral(" and  goods_model like ?")},
        {FilterId::PartName, QStringLiteral(" and  part_name  like ?")},
        {FilterId::PartNo, QStringLiteral(" and a.part_no like ?")},
    };
    def.tailSql = QStringLiteral(" order by fill_date desc  ");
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
    def.silentSearchErrors = true;
    def.resizeMarginTwips = 200;
    def.widthTwips = 12000;
    def.heightTwips = 7000;
    return def;
}

} // namespace

FrmPtSchTotalMH::FrmPtSchTotalMH(core::Session& session, QWidget* parent)
    : QueryForm(session, stockStatusDefinition(), parent) {}

QStringList& FrmPtSchTotalMH::Captions() {
    return ColumnCaptions();
}

void FrmPtSchTotalMH::FillCaptions() {
    // The movement list writes the same slots at each of its searches.
    SetBalanceCaptions(m_session.langIndex());
}

void FrmPtSchTotalMH::SetTotalgridcaption() {
    SetBalanceCaptions(m_session.langIndex());
    QueryForm::SetGridCaptionWidth();
}

} // namespace queries
