#include "queries/FrmStkStaknnf.h"

#include "queries/ActionWord.h"

#include <QRadioButton>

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
    def.optionConditions = {
        QStringLiteral(" and a.actions=1  "), QStringLiteral(" and a.actions=2  "),
        QStringLiteral(" and a.actions=3  "), QStringLiteral(" and a.actions=4  "), QString()};
    // The ledger is read first, in the order of its (part_no, actions, ...) index, so the groups
    // come out of the index already sorted: no temporary table, however many groups. Left to
    // itself the optimizer reads the small part table first and groups 1M joined rows in a
    // temporary table (seconds, and on disk past the server's limit).
    def.baseSql = QStringLiteral("           select STRAIGHT_JOIN a.part_no,b.part_name,  ") +
                  actionWordExpression() +
                  QStringLiteral("     as actions, "
                                 "         sum(a.min_qty) as num "
                                 "    from tb_store a,tb_part b "
                                 "   where a.part_no=b.part_no ");
    // The maker text is neither tested nor cleaned here: an empty one keeps every named maker.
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
        {FilterId::PartMkName, QStringLiteral(" and b.mk_name like ? ")},
        {FilterId::MchMod, QStringLiteral(" and b.goods_model like ?")},
        {FilterId::PartName, QStringLiteral(" and b.part_name  like ?")},
        {FilterId::PartNo, QStringLiteral(" and a.part_no like ?")},
    };
    def.tailSql = QStringLiteral(" group by a.part_no,b.part_name ,a.actions");
    def.columns = {{2000, true}, {2000, true}, {1000, true}, {1000, true}};
    def.resizeMarginTwips = 200;
    def.widthTwips = 12000;
    def.heightTwips = 7000;
    return def;
}

} // namespace

FrmStkStaknnf::FrmStkStaknnf(core::Session& session, QWidget* parent)
    : QueryForm(session, movementTotalsDefinition(), parent) {}

void FrmStkStaknnf::Form_Load() {
    QueryForm::Form_Load();
    // Opened on all actions: the same rows as no option, but the choice is visible.
    Option1[4]->setChecked(true);
}

void FrmStkStaknnf::FillCaptions() {
    if (m_captionsFilled)
        return;
    m_captions = QStringList{QStringLiteral("物品编码"), QStringLiteral("物品名称"),
                             QStringLiteral("操作类型"), QStringLiteral("出入库总数")};
    m_captionsFilled = true;
}

} // namespace queries
