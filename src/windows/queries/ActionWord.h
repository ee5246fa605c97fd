#pragma once

#include <QStringList>

namespace queries {

// The captions of the five action options, stock in to all.
inline QStringList actionOptionCaptions() {
    return {QStringLiteral("入库"), QStringLiteral("出库"), QStringLiteral("退库"),
            QStringLiteral("调整"), QStringLiteral("全部")};
}

} // namespace queries
