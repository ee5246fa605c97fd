#pragma once

#include <QString>

namespace queries {

// The action as a word (入库, 出库, 退库, 调整; '0' for any other code), as the movement list
// and the totals windows select it; the caller appends the alias.
inline QString actionWordExpression() {
    return QStringLiteral(
        "     if(a.actions=1,'入库',"
        "                     if(a.actions=2,'出库',"
        "                                   if(a.actions=3,'退库',"
        "                                                 if (a.actions=4,'调整','0')"
        "                                   )"
        "                     )"
        "         )");
}

// The captions of the five action options, stock in to all.
inline QStringList actionOptionCaptions() {
    return {QStringLiteral("入库"), QStringLiteral("出库"), QStringLiteral("退库"),
            QStringLiteral("调整"), QStringLiteral("全部")};
}

} // namespace queries
