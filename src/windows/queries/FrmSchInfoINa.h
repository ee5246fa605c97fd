#pragma once

#include "session/Session.h"

#include "queries/QueryForm.h"

namespace queries {

// The part catalogue: searches the part master. Opened from a posting window's search button
// (pickCaller: that window's kind) a double-click hands the part number back to that window.
class FrmSchInfoINa final : public QueryForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmSchInfoINa)

public:
    explicit FrmSchInfoINa(core::Session& session, QString pickCaller = {},
                           QWidget* parent = nullptr);

    QStringList& Captions() override { return m_captions; }
    // The kind of the posting window a double-click picks for; empty from the menu.
    const QString& pickCaller() const { return m_pickCaller; }

protected:
    void FillCaptions() override;
    void DataGrid1_DblClick() override;

private:
    // From the menu: the maintenance window for the chosen part, when the user may change it.
    void openMaintenance(const QString& partNo, const QVariant& registered);

    QString m_pickCaller;
    QStringList m_captions = QStringList(16);
    bool m_captionsFilled = false;
};

} // namespace queries
