#include "queries/CaptionArrays.h"

#include "ui/Texts.h"

namespace queries {

namespace {

bool g_moneyListFilled = false;
bool g_moneyTotalFilled = false;

// Registered once, at the first fill: the language command then clears both marks.
void registerReset() {
    static const bool registered = [] {
        ui::addCaptionSetReset([] {
            g_moneyListFilled = false;
            g_moneyTotalFilled = false;
        });
        return true;
    }();
    Q_UNUSED(registered)
}

void write(QStringList& array, std::initializer_list<const char*> captions) {
    int slot = 0;
    for (const char* caption : captions)
        array[slot++] = QString::fromUtf8(caption);
}

} // namespace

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

void SetBalanceCaptions(short langIndex) {
    QStringList& array = ColumnCaptions();
    write(array, {"物品编码", "物品名称", "结存", "位置", "安全库存", "操作日期"});
    // langIndex 1 English, 2 Simplified, anything else Traditional, as the texts are loaded.
    const int lang = langIndex;
    if (lang == 1) {
        array[6] = QStringLiteral("Staff");
        array[7] = QStringLiteral("Model");
        array[8] = QStringLiteral("Maker");
    } else if (lang == 2) {
        array[6] = QStringLiteral("操作人");
        array[7] = QStringLiteral("产品型号");
        array[8] = QStringLiteral("厂家");
    } else {
        array[6] = QStringLiteral("操作人");
        array[7] = QStringLiteral("產品型號");
        array[8] = QStringLiteral("廠家");
    }
}

void SetMoneyListCaptions() {
    registerReset();
    if (g_moneyListFilled)
        return;
    write(MoneyListCaptions(), {"物品编码", "物品名称", "操作类型", "出入库数量", "折合本位价",
                                "折合本位金", "操作日期", "操作人"});
    g_moneyListFilled = true;
}

void SetMoneyTotalCaptions() {
    registerReset();
    if (g_moneyTotalFilled)
        return;
    write(MoneyTotalCaptions(),
          {"物品编码", "物品名称", "操作类型", "出入库总数量", "涉及总金额", "平均价格"});
    g_moneyTotalFilled = true;
}

} // namespace queries
