#include "queries/QueryRules.h"

#include "data/Connection.h"
#include "ledger/LedgerCheck.h"
#include "session/SharedRoutines.h"

#include <vector>

namespace queries {

namespace {

// A condition appended when its filter is set. Its `?` marks take the filter's values (see
// valuesOf). The Action entry marks where the chosen option's condition goes.
struct Condition {
    FilterId filter;
    QString sql;
};

// The pieces of one kind's statement.
struct KindStatement {
    QString base;
    // The base's "?": each takes the interface language.
    int languageBinds = 0;
    QStringList options; // condition of each action option ("" adds nothing)
    std::vector<Condition> conditions;
    QString tail; // GROUP BY / ORDER BY
};

// The action as a word (入库, 出库, 退库, 调整; '0' for any other code), as the movement list
// and the totals select it; the caller appends the alias.
QString actionWordExpression() {
    return QStringLiteral(
        "     if(a.actions=1,'入库',"
        "                     if(a.actions=2,'出库',"
        "                                   if(a.actions=3,'退库',"
        "                                                 if (a.actions=4,'调整','0')"
        "                                   )"
        "                     )"
        "         )");
}

QStringList actionConditions(const QString& column, const QString& spacing) {
    QStringList options;
    for (int code = 1; code <= 4; ++code)
        options << QStringLiteral(" and %1=%2").arg(column).arg(code) + spacing;
    options << QString(); // all actions
    return options;
}

KindStatement movementList() {
    KindStatement k;
    k.base =
        QStringLiteral("      SELECT a.Part_NO, b.Part_Name, ") + actionWordExpression() +
        QStringLiteral(
            "    as actions, "
            "    a.min_qty, "
            "       a.balance, if(a.isbalance='Y','是','否') as isbalance,"
            "       b.location, a.menu AS ref_no, a.fill_date, a.staff, a.aj_rsn, b.safety_num, "
            "       b.goods_model , b.mk_name "
            "  FROM   zeverave.tb_store a , zeverave.tb_part b "
            "  where a.Part_NO = b.Part_No  ");
    k.options = {QStringLiteral(" and actions=1  "), QStringLiteral(" and actions=2 "),
                 QStringLiteral(" and actions=3  "), QStringLiteral(" and actions=4  "), QString()};
    k.conditions = {
        {FilterId::PartNo, QStringLiteral(" and a.part_no like ?")},
        {FilterId::Action, QString()},
        {FilterId::User, QStringLiteral(" and  a.staff = ?")},
        // The end bound is the midnight after the end day, excluded, so the whole end day and
        // nothing of the next one is listed.
        {FilterId::Date, QStringLiteral(" and a.fill_date>=? and fill_date<? ")},
        {FilterId::More, QStringLiteral("  and a.isBalance='Y' and a.balance>=b.safety_num ")},
        {FilterId::Less, QStringLiteral("  and a.isBalance='Y' and a.balance<b.safety_num ")},
        {FilterId::PartMkName, QStringLiteral(" and b.mk_name like ? ")},
        {FilterId::MchMod, QStringLiteral(" and b.goods_model like ?")},
        {FilterId::PartName, QStringLiteral(" and b.part_name  like ?")},
    };
    // Stamps carry minutes only: within one, the ledger's own order keeps the balances in step.
    k.tail = QStringLiteral(" order by  a.part_no asc,a.fill_date asc,a.id asc ");
    return k;
}

KindStatement moneyList() {
    KindStatement k;
    k.base = QStringLiteral("      SELECT a.part_no, b.part_name, ") + actionWordExpression() +
             QStringLiteral("   as actions,"
                            "      a.Min_Qty,"
                            "       a.local_price , a.local_money, a.fill_date, a.staff"
                            "   FROM zeverave.tb_store a, zeverave.tb_part b"
                            "   Where b.part_no = a.part_no ");
    k.options = actionConditions(QStringLiteral("actions"), QStringLiteral("  "));
    k.conditions = {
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
    k.tail = QStringLiteral(" order by fill_date asc,part_no asc ");
    return k;
}

KindStatement movementTotals() {
    KindStatement k;
    // The ledger is read first, in the order of its (part_no, actions, ...) index, so the groups
    // come out of the index already sorted: no temporary table, however many groups. Left to
    // itself the optimizer reads the small part table first and groups 1M joined rows in a
    // temporary table (seconds, and on disk past the server's limit).
    k.base = QStringLiteral("           select STRAIGHT_JOIN a.part_no,b.part_name,  ") +
             actionWordExpression() +
             QStringLiteral("     as actions, "
                            "         sum(a.min_qty) as num "
                            "    from tb_store a,tb_part b "
                            "   where a.part_no=b.part_no ");
    k.options = actionConditions(QStringLiteral("a.actions"), QStringLiteral("  "));
    k.conditions = {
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
    k.tail = QStringLiteral(" group by a.part_no,b.part_name ,a.actions");
    return k;
}

KindStatement moneyTotals() {
    KindStatement k;
    // Ledger first, as in the movement totals: the covering (part_no, actions, local_money,
    // min_qty) index hands the groups over in order, without a temporary table.
    k.base =
        QStringLiteral("SELECT STRAIGHT_JOIN a.part_no, b.part_name,") + actionWordExpression() +
        QStringLiteral(
            "    as actions, "
            "    sum(a.min_qty) as total, sum(local_money) as totalMoney,"
            "    if (sum(a.min_qty)<>0,round((SUM(local_money)/ SUM(a.min_qty)), 2),0) as avgprice"
            " FROM tb_store as a, tb_part as b Where b.part_no = a.part_no ");
    k.options = actionConditions(QStringLiteral("a.actions"), QStringLiteral("  "));
    k.conditions = {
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
    k.tail = QStringLiteral(" group BY a.part_no,b.part_name,actions ");
    return k;
}

KindStatement stockStatus() {
    KindStatement k;
    k.base = QStringLiteral(
        "          SELECT a.Part_NO, b.Part_Name, a.balance, b.location, b.safety_num, "
        "a.Fill_Date,a.staff, b.goods_model ,b.mk_name "
        " FROM  zeverave.tb_store a ,zeverave.tb_part b "
        "   where a.Part_NO = b.Part_No"
        " and a.isBalance = 'Y' ");
    // Only current rows are read, so user and date select parts by their last movement.
    k.conditions = {
        {FilterId::User, QStringLiteral(" and  staff = ?")},
        {FilterId::Date, QStringLiteral(" and fill_date>=? and fill_date<? ")},
        {FilterId::More, QStringLiteral(" and a.isbalance ='Y' and a.balance>=b.safety_num  ")},
        {FilterId::Less, QStringLiteral(" and a.isbalance ='Y' and a.balance<b.safety_num  ")},
        {FilterId::PartMkName, QStringLiteral(" and  mk_name like ? ")},
        {FilterId::MchMod, QStringLiteral(" and  goods_model like ?")},
        {FilterId::PartName, QStringLiteral(" and  part_name  like ?")},
        {FilterId::PartNo, QStringLiteral(" and a.part_no like ?")},
    };
    k.tail = QStringLiteral(" order by fill_date desc  ");
    return k;
}

KindStatement catalogue() {
    KindStatement k;
    k.base = QStringLiteral(
        "       SELECT Part_No, Part_Name, Part_desc, goods_model, mk_name, safety_num, location, "
        "       inDate , filler"
        " From   zeverave.tb_part "
        " WHERE Part_No IS NOT NULL ");
    k.conditions = {
        {FilterId::User, QStringLiteral(" and  filler =?")},
        // The end bound is the midnight after the end day, excluded.
        {FilterId::Date, QStringLiteral(" and indate>=? and indate<? ")},
        {FilterId::PartName, QStringLiteral(" and part_name  like ?")},
        {FilterId::PartNo, QStringLiteral(" and part_no like ?")},
        {FilterId::Location, QStringLiteral(" and location like ?")},
        {FilterId::MchMod, QStringLiteral(" and goods_model like ?")},
        {FilterId::PartMkName, QStringLiteral(" and (mk_name like ?)")},
    };
    k.tail = QStringLiteral(" order by part_no,part_name ");
    return k;
}

KindStatement ledgerCheck() {
    KindStatement k;
    k.base = QString::fromLatin1(ledger::kLedgerCheckListSql);
    return k;
}

// The text of a text-table row (alias `row`) in the language bound at its "?" (1 English,
// 3 Traditional, else Simplified).
QString inLanguage(const QString& row) {
    return QStringLiteral("case ? when 1 then %1.eng when 3 then %1.cht else %1.chs end").arg(row);
}

// The text of the row whose id the expression gives, in the bound language.
QString textInLanguage(const QString& idExpression) {
    return QStringLiteral("(select %1 from tb_lang w where w.id = %2)")
        .arg(inLanguage(QStringLiteral("w")), idExpression);
}

// Oldest first, each line with the user whose account made it (empty for the set-up's own
// accounts), what it is about and what happened in words, and the fields that changed as
// "field: old → new" (an added or deleted row's fields that hold something as "field: value"); the
// raw values follow for the export. The options choose the audited tables, the user filter the
// user id.
KindStatement audit() {
    // A field's value before and after, by its name k.name.
    const QString before = QStringLiteral("json_value(a.old_row, concat('$.', k.name))");
    const QString after = QStringLiteral("json_value(a.new_row, concat('$.', k.name))");
    const QString shown = QStringLiteral("case when a.old_row is null then ifnull(%2, '')"
                                         " when a.new_row is null then ifnull(%1, '')"
                                         " else concat(ifnull(%1, ''), ' → ', ifnull(%2, '')) end")
                              .arg(before, after);
    const QString listed = QStringLiteral("(a.old_row is null and nullif(%2, '') is not null)"
                                          " or (a.new_row is null and nullif(%1, '') is not null)"
                                          " or (a.old_row is not null and a.new_row is not null"
                                          " and not (%1 <=> %2))")
                               .arg(before, after);
    const QString changes =
        QStringLiteral("(select group_concat(concat(ifnull(%1, k.name), ': ', %2)"
                       " order by k.ord separator '; ')"
                       " from json_table(json_keys(coalesce(a.new_row, a.old_row)), '$[*]'"
                       " columns (ord for ordinality, name varchar(64) path '$')) k"
                       " left join tb_lang f on f.formname = 'AuditField' and f.ctrlname = k.name"
                       " where %3)")
            .arg(inLanguage(QStringLiteral("f")), shown, listed);
    KindStatement k;
    k.base =
        QStringLiteral("select a.at, a.user_name, a.account, ") +
        textInLanguage(QStringLiteral(
            "case a.tbl when 'tb_part' then 9415 when 'tb_part_old' then 9416"
            " when 'tb_store' then 9417 when 'tb_store_old' then 9418 when 'tb_exchg' then 9419"
            " when 'tb_user' then 9420 when 'tb_role' then 9421 end")) +
        QStringLiteral(" as tbl, ") +
        textInLanguage(QStringLiteral(
            "case a.op when 'I' then 9422 when 'U' then 9423 when 'D' then 9424 else 9425 end")) +
        QStringLiteral(" as op, a.row_key, ") + changes +
        QStringLiteral(" as changes, a.old_row, a.new_row from v_audit a where a.id is not null ");
    k.languageBinds = 3;
    k.options = {QStringLiteral(" and a.tbl in ('tb_part','tb_part_old') "),
                 QStringLiteral(" and a.tbl in ('tb_store','tb_store_old') "),
                 QStringLiteral(" and a.tbl='tb_exchg' "),
                 QStringLiteral(" and a.tbl in ('tb_user','tb_role') "), QString()};
    k.conditions = {
        {FilterId::User, QStringLiteral(" and a.user_id = ?")},
        {FilterId::Action, QString()},
        // The end bound is the midnight after the end day, excluded.
        {FilterId::Date, QStringLiteral(" and a.at>=? and a.at<? ")},
    };
    k.tail = QStringLiteral(" order by a.id");
    return k;
}

const KindStatement& statementOf(QueryKind kind) {
    static const KindStatement kinds[] = {movementList(), moneyList(),   movementTotals(),
                                          moneyTotals(),  stockStatus(), catalogue(),
                                          ledgerCheck(),  audit()};
    return kinds[static_cast<std::size_t>(kind)];
}

// Every text filter searches part master data (or part numbers copied from it), stored with
// registration's replacement of commas and apostrophes: the filter text gets the same one, so
// "O'Ring" finds "O’Ring" and "UI2-A(1)" keeps its brackets.
QString likePattern(const QString& text) {
    return QLatin1Char('%') + core::registeredText(text) + QLatin1Char('%');
}

const std::optional<QString>* textOf(const QueryFilter& filter, FilterId id) {
    switch (id) {
    case FilterId::PartNo:
        return &filter.partNo;
    case FilterId::PartName:
        return &filter.partName;
    case FilterId::PartMkName:
        return &filter.makerName;
    case FilterId::MchMod:
        return &filter.model;
    case FilterId::Location:
        return &filter.location;
    case FilterId::User:
        return &filter.user;
    case FilterId::Date:
    case FilterId::More:
    case FilterId::Less:
    case FilterId::Action:
        break;
    }
    return nullptr;
}

// The values a set filter binds (none for the stock filters); nullopt when it is not set.
std::optional<QVariantList> boundValues(const QueryFilter& filter, FilterId id) {
    switch (id) {
    case FilterId::Date:
        if (!filter.days)
            return std::nullopt;
        // From the first day's midnight to the midnight after the last day.
        return QVariantList{filter.days->first, filter.days->last.addDays(1)};
    case FilterId::More:
        return filter.atOrAboveSafety ? std::optional(QVariantList{}) : std::nullopt;
    case FilterId::Less:
        return filter.belowSafety ? std::optional(QVariantList{}) : std::nullopt;
    case FilterId::Action:
        return filter.action >= 0 ? std::optional(QVariantList{}) : std::nullopt;
    default:
        break;
    }
    const std::optional<QString>* text = textOf(filter, id);
    if (!text || !text->has_value())
        return std::nullopt;
    if (id == FilterId::User)
        return QVariantList{text->value()};
    return QVariantList{likePattern(text->value())};
}

} // namespace

data::Statement searchStatement(QueryKind kind, const QueryFilter& filter) {
    const KindStatement& pieces = statementOf(kind);
    data::Statement statement(pieces.base, QVariantList(pieces.languageBinds, filter.language));
    for (const Condition& condition : pieces.conditions) {
        const std::optional<QVariantList> values = boundValues(filter, condition.filter);
        if (!values)
            continue;
        if (condition.filter == FilterId::Action) {
            statement.append(pieces.options.value(filter.action));
            continue;
        }
        Q_ASSERT(condition.sql.count(QLatin1Char('?')) == values->size());
        statement.append(condition.sql, *values);
    }
    statement.append(pieces.tail);
    return statement;
}

data::Statement firstRowsStatement(QueryKind kind, const QueryFilter& filter, int rows) {
    if (kind == QueryKind::MovementTotals || kind == QueryKind::MoneyTotals)
        return {};
    const data::Statement whole = searchStatement(kind, filter);
    QString sql = whole.sql();
    // Left to itself the optimizer reads the small part table first and sorts every joined row
    // before it can give the first one.
    if (kind == QueryKind::MovementList)
        sql.replace(sql.indexOf(QLatin1String("SELECT ")), 7,
                    QStringLiteral("SELECT STRAIGHT_JOIN "));
    // The statement ends in its order: the limit follows it. Our own number, not outside text.
    sql += QStringLiteral(" limit ") + QString::number(rows);
    return data::Statement(sql, whole.params());
}

data::Recordset runSearch(data::Connection& conn, const data::Statement& statement) {
    return conn.query(statement);
}

data::Statement partByPartStatement(const data::Statement& statement) {
    // Wrapped rather than appended: the statement may end in a GROUP BY, and its result's
    // aliases are the names the order speaks of.
    return data::Statement(
        QStringLiteral("select * from (") + statement.sql() +
            QStringLiteral(
                ") as listed order by part_no, field(actions,'入库','出库','退库','调整')"),
        statement.params());
}

QStringList activeUserIds(data::Connection& conn) {
    const data::Recordset users =
        conn.query(data::Statement(QStringLiteral("select user_id,user_name from v_active_user")));
    QStringList ids;
    ids.reserve(users.recordCount());
    for (int row = 0; row < users.recordCount(); ++row)
        ids << users.displayText(row, 0);
    return ids;
}

bool isMoneyColumn(const QString& column) {
    static const QStringList money{QStringLiteral("local_price"), QStringLiteral("local_money"),
                                   QStringLiteral("totalMoney"), QStringLiteral("avgprice")};
    return money.contains(column, Qt::CaseInsensitive);
}

} // namespace queries
