#pragma once

#include "queries/QueryForm.h"

namespace queries {

// The part catalogue: searches the part master. Opened from a posting window's search button
// (pickCaller 1 to 4) a double-click hands the part number back to that window.
class FrmSchInfoINa final : public QueryForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmSchInfoINa)

public:
    explicit FrmSchInfoINa(QWidget* parent = nullptr);

    QStringList& Captions() override { return m_captions; }
    void DataGrid1_DblClick() override;

protected:
    void FillCaptions() override;

private:
    // From the menu: the maintenance window for the chosen part, when the user may change it.
    void openMaintenance(const QString& partNo, const QVariant& registered);

    QStringList m_captions = QStringList(16);
    bool m_captionsFilled = false;
};

// The posting window that asked for a part, by its pickCaller code (1 to 4); empty otherwise.
QString PickCallerWindowName(int pickCaller);

} // namespace queries
