#include "queries/CaptionArrays.h"

namespace queries {

// A function-local static, created with 16 empty slots on first call and shared by every caller.
QStringList& ColumnCaptions() {
    static QStringList captions(16);
    return captions;
}

} // namespace queries
