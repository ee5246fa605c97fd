#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <vector>

namespace data {
class Recordset;
}

namespace queries {

// The result grid's view of a window's recordset: cells are read from the recordset's compact
// storage when painted, never copied. The recordset stays owned by the window.
class RecordsetModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordsetModel)

public:
    explicit RecordsetModel(QObject* parent = nullptr);

    // Null clears the grid (no rows, no columns).
    void setRecordset(const data::Recordset* recordset);
    const data::Recordset* recordset() const { return m_recordset; }

    // Header text of a column; a column without one shows its field name.
    void setCaption(int column, const QString& caption);
    void setCentred(int column, bool centred);
    // The recordset's rows were re-ordered in place (client-side sort).
    void rowsReordered();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const data::Recordset* m_recordset = nullptr;
    QHash<int, QString> m_captions;
    std::vector<bool> m_centred;
    // Columns of money amounts: shown with two decimals.
    std::vector<bool> m_money;
};

} // namespace queries
