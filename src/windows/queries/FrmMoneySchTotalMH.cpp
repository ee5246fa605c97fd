#include "queries/FrmMoneySchTotalMH.h"

#include "queries/ActionWord.h"
#include "queries/CaptionArrays.h"

#include <QRadioButton>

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
    def.optionConditions = {
        QStringLiteral(" and a.actions=1  "), QStringLiteral(" and a.actions=2  "),
        QStringLiteral(" and a.actions=3  "), QStringLiteral(" and a.actions=4  "), QString()};
    // Ledger first, as in the movement totals: the covering (part_no, actions, local_money,
    // min_qty) index hands the groups over in order, without a temporary table.
    def.baseSql =
        QStringLiteral("SELECT STRAIGHT_JOIN a.part_no, b.part_name,") + actionWordExpression() +
        QStringLiteral(
            "    as actions, "
            "    sum(a.min_qty) as total, sum(local_money) as totalMoney,"
            "    if (sum(a.min_qty)<>0,round((SUM(local_money)/ SUM(a.min_qty)), 2),0) as avgprice"
            " FROM tb_store as a, tb_part as b Where b.part_no = a.part_no ");
    // The maker text is neither tested nor cleaned here.
    def.checks = {
        {FilterId::PartNo, 308, true}, {FilterId::PartName, 309, true},
        {FilterId::User, 310, false},  {FilterId::Date, 311, false},
        {FilterId::MchMod, 322, true},
    };
    def.conditions = {
        {FilterId::Action, QString()},
        {FilterId::User, QStringLiteral(" and  a.staff = ?")},
        // The end bound is the midnight after the end day, excluded.
        {FilterId::Date, QStringLiteral(" and a.fill_date>=? and a.fill_date<? ")},
        {FilterId::More, QStringLiteral(" and a.isBalance='Y' and a.balance>=b.safety_num  ")},
        {FilterId::Less, QStringLiteral(" and a.isBalance='Y' and a.balance<b.safety_num  ")},
        {FilterId::PartName, QStringLiteral(" and b.part_name  like ?")},
        {FilterId::PartNo, QStringLiteral(" and a.part_no like ?")},
        {FilterId::PartMkName, QStringLiteral(" and b.mk_name  like ?")},
        // The model box restricts the groups as it does in the movement totals.
        {FilterId::MchMod, QStringLiteral(" and b.goods_model like ?")},
    };
    def.tailSql = QStringLiteral(" group BY a.part_no,b.part_name,actions ");
    def.columns = {{1000, true}, {1000, true}, {1000, true},
                   {1000, true}, {1100, true}, {1200, true}};
    def.resizeMarginTwips = 200;
    def.widthTwips = 12000;
    def.heightTwips = 7000;
    return def;
}

} // namespace

FrmMoneySchTotalMH::FrmMoneySchTotalMH(core::Session& session, QWidget* parent)
    : QueryForm(session, moneyTotalsDefinition(), parent) {}

void FrmMoneySchTotalMH::Form_Load() {
    QueryForm::Form_Load();
    // Opened on all actions: the same rows as no option, but the choice is visible.
    Option1[4]->setChecked(true);
}

QStringList& FrmMoneySchTotalMH::Captions() {
    return MoneyTotalCaptions();
}

void FrmMoneySchTotalMH::FillCaptions() {
    SetMoneyTotalCaptions();
}

void FrmMoneySchTotalMH::SetMoneyTotalGrid() {
    SetMoneyTotalCaptions();
    QueryForm::SetGridCaptionWidth();
}

} // namespace queries
