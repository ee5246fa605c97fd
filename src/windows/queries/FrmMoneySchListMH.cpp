/*
 * Declares the money list query: which filter boxes it shows, which input checks run, the
 * ledger-and-part join it reads and the eight grid columns it lays out. QueryForm builds the
 * window from that definition. This file adds only the load-time option choice and its caption
 * hooks, which go to the shared money-list caption array rather than the window's own list.
 */
#include "queries/FrmMoneySchListMH.h"

#include "queries/ActionWord.h"
#include "queries/CaptionArrays.h"

#include <QRadioButton>

namespace queries {

namespace {

QueryDefinition moneyListDefinition() {
    QueryDefinition def;
    def.windowName = QStringLiteral("FrmMoneySchListMH");
    def.caption = QStringLiteral("金额明细查询");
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
    // One condition text per action option, in option order: option 0 keeps action 1 and option 3
    // keeps action 4. The fifth option's text is empty, so choosing it keeps every action.
    def.optionConditions = {QStringLiteral(" and actions=1  "), QStringLiteral(" and actions=2  "),
                            QStringLiteral(" and actions=3  "), QStringLiteral(" and actions=4  "),
                            QString()};
    // The nested ifs turn action codes 1 to 4 into their words, and any other code shows as '0'.
    // The eight selected columns line up with the eight column layouts below.
    def.baseSql =
        QStringLiteral("      SELECT a.part_no, b.part_name, "
                       "  if(a.actions=1,'入库',"
                       "                 if(a.actions=2,'出库',"
                       "                                 if(a.actions=3,'退库',"
                       "                                               if (a.actions=4,'调整','0')"
                       "                                 )"
                       "                   )"
                       "       )"
                       "   as actions,"
                       "      a.Min_Qty,"
                       "       a.local_price , a.local_money, a.fill_date, a.staff"
                       "   FROM zeverave.tb_store a, zeverave.tb_part b"
                       "   Where b.part_no = a.part_no ");
    // The maker text is neither tested nor cleaned here.
    def.checks = {
        {FilterId::PartNo, 308, true}, {FilterId::PartName, 309, true},
        {FilterId::User, 310, false},  {FilterId::Date, 311, false},
        {FilterId::MchMod, 322, true},
    };
    def.conditions = {
        {FilterId::Action, QString()},
        {FilterId::User, QStringLiteral(" and  staff = ?")},
        // The end bound is the midnight after the end day, excluded.
        {FilterId::Date, QStringLiteral(" and fill_date>=? and fill_date<? ")},
        {FilterId::More, QStringLiteral(" and a.isBalance='Y' and a.balance>=b.safety_num  ")},
        {FilterId::Less, QStringLiteral(" and a.isBalance='Y' and a.balance<b.safety_num  ")},
        {FilterId::PartMkName, QStringLiteral(" and mk_name  like ?")},
        // The model box restricts the rows as it does in the movement totals.
        {FilterId::MchMod, QStringLiteral(" and b.goods_model like ?")},
        {FilterId::PartName, QStringLiteral(" and part_name  like ?")},
        {FilterId::PartNo, QStringLiteral(" and a.part_no like ?")},
    };
    def.tailSql = QStringLiteral(" order by fill_date asc,part_no asc ");
    // Widths are in twips, one per selected column; the 1700-twip column is the fill date.
    def.columns = {{1200, true}, {1200, true}, {1200, true}, {900, true},
                   {1200, true}, {1200, true}, {1700, true}, {1200, true}};
    def.resizeMarginTwips = 200;
    def.widthTwips = 13000;
    def.heightTwips = 7000;
    return def;
}

} // namespace

FrmMoneySchListMH::FrmMoneySchListMH(core::Session& session, QWidget* parent)
    : QueryForm(session, moneyListDefinition(), parent) {}

void FrmMoneySchListMH::Form_Load() {
    // The base load builds the option buttons first, so Option1[4] exists by the time it is ticked
    // below.
    QueryForm::Form_Load();
    // Opened on all actions: the same rows as no option, but the choice is visible.
    Option1[4]->setChecked(true);
}

// Hands out the money-list caption array from CaptionArrays, so every window reading that array
// sees what was last written to it.
QStringList& FrmMoneySchListMH::Captions() {
    return MoneyListCaptions();
}

// Writes the shared array instead of the window's own list, so the widths step reads these texts.
void FrmMoneySchListMH::FillCaptions() {
    SetMoneyListCaptions();
}

// Refills the captions before laying out the grid, because the widths step reads the captions
// while it sets each column.
void FrmMoneySchListMH::SetMoneyListGrid() {
    SetMoneyListCaptions();
    QueryForm::SetGridCaptionWidth();
}

} // namespace queries
