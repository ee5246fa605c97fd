/*
 * Provides the localized caption text for the query windows and the caption arrays that their
 * grids and exports read. queryText maps a design text to a row of the text table through a hash
 * that is built once. It returns that row's text in the session's language, or the design text
 * when either lookup finds nothing. The Set functions write into the shared static arrays. The two
 * money fills are guarded by marks, and a reset callback that is registered once clears those
 * marks.
 */
#include "queries/CaptionArrays.h"

#include "session/Session.h"
#include "ui/Texts.h"

#include <QHash>

namespace queries {

namespace {

// Starts false, is set only after the array has been written, and is cleared again by the
// registered reset.
bool g_moneyListFilled = false;
bool g_moneyTotalFilled = false;

// Registered once, at the first fill: the language command then clears both marks.
void registerReset() {
    // A function-local static is initialized exactly once, so the reset is added to the list on
    // the first money fill only and not on every call.
    static const bool registered = [] {
        ui::addCaptionSetReset([] {
            g_moneyListFilled = false;
            g_moneyTotalFilled = false;
        });
        return true;
    }();
    Q_UNUSED(registered)
}

void write(const core::Session& session, QStringList& array,
           std::initializer_list<const char*> captions) {
    // Fills slots 0 up to the number of captions minus one, in the order given. Later slots keep
    // their old text, so the target array must have at least as many slots as there are captions.
    int slot = 0;
    for (const char* caption : captions)
        array[slot++] = queryText(session, QString::fromUtf8(caption));
}

// Rows of the text table for the shared design's texts. The catalogue's column captions
// (503-510) serve the check boxes of the same text.
const QHash<QString, int>& queryTextRows() {
    static const QHash<QString, int> rows = [] {
        const std::pair<const char*, int> list[] = {
            {"物品编码", 503},
            {"物品名称", 504},
            {"物品型号", 506},
            {"厂商名称", 507},
            {"安全库存", 508},
            {"存放位置", 509},
            {"录入日期", 510},
            {"厂家", 9300},
            {"产品型号", 9301},
            {"操作人", 9302},
            {"操作日期", 9303},
            {"记录日期", 9304},
            {"结存不低于安全库存", 9305},
            {"结存低于安全库存", 9306},
            {"录入人", 9307},
            {"操作类型", 9308},
            {"找到　%1 条记录.", 9309},
            {"最小单位数量", 9310},
            {"结存", 9311},
            {"是否结存", 9312},
            {"位置", 9313},
            {"单号", 9314},
            {"调整原因", 9315},
            {"出入库总数", 9316},
            {"出入库数量", 9317},
            {"折合本位价", 9318},
            {"折合本位金", 9319},
            {"出入库总数量", 9320},
            {"涉及总金额", 9321},
            {"平均价格", 9322},
            {"入库", 9323},
            {"出库", 9324},
            {"退库", 9325},
            {"调整", 9326},
            {"全部", 9327},
            {"正在查询，请稍候……", 9329},
            {"物品资料", 9408},
            {"库存流水", 9409},
            {"汇率", 9410},
            {"用户与改错时限", 9411},
            {"用户", 9412},
            {"日期", 9413},
            {"记录类别", 9414},
        };
        // QHash::value returns 0 for a text that is not in the table, and queryText relies on 0
        // meaning "no row".
        QHash<QString, int> byText;
        for (const auto& [design, id] : list)
            byText.insert(QString::fromUtf8(design), id);
        return byText;
    }();
    return rows;
}

} // namespace

QString queryText(const core::Session& session, const QString& design) {
    // For example, "结存" gives 9311 and then that message's text. A design text that is not in the
    // table gives 0, and the design text itself is returned.
    const int id = queryTextRows().value(design);
    if (id == 0)
        return design;
    return session.messageTextIfAny(id).value_or(design);
}

QStringList& ColumnCaptions() {
    static QStringList captions(16);
    return captions;
}

QStringList& MoneyListCaptions() {
    static QStringList captions(12);
    return captions;
}

QStringList& MoneyTotalCaptions() {
    static QStringList captions(6);
    return captions;
}

void SetBalanceCaptions(const core::Session& session) {
    // Nine captions go into slots 0 to 8. There is no filled mark, so each call rewrites them in
    // the current language.
    write(session, ColumnCaptions(),
          {"物品编码", "物品名称", "结存", "位置", "安全库存", "操作日期", "操作人", "产品型号",
           "厂家"});
}

void SetMoneyListCaptions(const core::Session& session) {
    // This runs before the mark is checked, so the reset is already registered when the mark is
    // first set.
    registerReset();
    if (g_moneyListFilled)
        return;
    write(session, MoneyListCaptions(),
          {"物品编码", "物品名称", "操作类型", "出入库数量", "折合本位价", "折合本位金", "操作日期",
           "操作人"});
    g_moneyListFilled = true;
}

void SetMoneyTotalCaptions(const core::Session& session) {
    registerReset();
    if (g_moneyTotalFilled)
        return;
    write(session, MoneyTotalCaptions(),
          {"物品编码", "物品名称", "操作类型", "出入库总数量", "涉及总金额", "平均价格"});
    g_moneyTotalFilled = true;
}

} // namespace queries
