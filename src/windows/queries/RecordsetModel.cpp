/*
 * Exposes a recordset held by someone else as a flat table model: counts come straight from the
 * recordset, and cells are read when the view asks for them. Money columns are reformatted, and
 * alignment comes from a per-column centred flag or else from the column's kind. setRecordset
 * rebuilds both flag vectors and clears every caption inside a model reset. setCentred and
 * setCaption therefore only last until the next setRecordset.
 */
#include "queries/RecordsetModel.h"

#include "base/Numbers.h"
#include "data/Recordset.h"
#include "queries/QueryRules.h"

namespace queries {

RecordsetModel::RecordsetModel(QObject* parent)
    : QAbstractTableModel(parent) {}

void RecordsetModel::setRecordset(const data::Recordset* recordset) {
    beginResetModel();
    m_recordset = recordset;
    m_captions.clear();
    // Both flag vectors get one entry per recordset column, or none for null; data() indexes them
    // by column without further checks.
    m_centred.assign(recordset ? static_cast<std::size_t>(recordset->columnCount()) : 0, false);
    m_money.assign(m_centred.size(), false);
    for (std::size_t column = 0; column < m_money.size(); ++column)
        m_money[column] = isMoneyColumn(recordset->columnName(static_cast<int>(column)));
    endResetModel();
}

// Not range-checked; the caption stays until the next setRecordset clears all captions.
void RecordsetModel::setCaption(int column, const QString& caption) {
    m_captions.insert(column, caption);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// Out-of-range columns are ignored; no signal is emitted, so views show the change the next time
// they query alignment.
void RecordsetModel::setCentred(int column, bool centred) {
    if (column < 0 || column >= static_cast<int>(m_centred.size()))
        return;
    m_centred[static_cast<std::size_t>(column)] = centred;
}

void RecordsetModel::rowsReordered() {
    // A layout change keeps the header's widths and hidden columns, which a reset would drop.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int RecordsetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_recordset)
        return 0;
    return m_recordset->recordCount();
}

int RecordsetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_recordset)
        return 0;
    return m_recordset->columnCount();
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const {
    if (!m_recordset || !index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        const QString text = m_recordset->displayText(index.row(), index.column());
        // Money columns have their text reformatted by moneyText; every other column shows its
        // display text unchanged.
        return m_money[static_cast<std::size_t>(index.column())] ? core::moneyText(text) : text;
    }
    if (role == Qt::TextAlignmentRole) {
        if (m_centred[static_cast<std::size_t>(index.column())])
            return int(Qt::AlignCenter);
        // The grid's general alignment: numbers to the right, everything else to the left.
        switch (m_recordset->columnKind(index.column())) {
        case data::ColumnKind::Integer:
        case data::ColumnKind::Double:
        case data::ColumnKind::Decimal:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return {};
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers, and all headers while no recordset is set, fall back to the base class.
    if (orientation != Qt::Horizontal || !m_recordset)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) {
        const auto caption = m_captions.constFind(section);
        return caption != m_captions.constEnd() ? *caption : m_recordset->columnName(section);
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

} // namespace queries
