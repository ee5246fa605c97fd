#pragma once

#include <QString>

namespace ui {

// A posting window that can receive a part number picked in the part catalogue (the catalogue
// is opened for it with ui::pickPartFor).
class PartPickTarget {
public:
    virtual ~PartPickTarget() = default;
    // Puts the part number into the lookup box, shows the part and gives the box the focus.
    virtual void ReceivePickedPart(const QString& partNo) = 0;
};

} // namespace ui
