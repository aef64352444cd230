/*
 * Holds a grid's cells as finished strings and serves them to Qt's views. The content is either
 * replaced whole inside a model reset or extended at its end under an insert notice. Attached
 * views react to those notices and ask back through the count, data and header methods.
 */
#include "GridTextModel.h"

namespace kestu::ui {

void GridTextModel::reset(QStringList titles, QList<bool> numeric, QList<QStringList> rows) {
    beginResetModel();
    m_titles = std::move(titles);
    m_numeric = std::move(numeric);
    m_texts = std::move(rows);
    endResetModel();
}

void GridTextModel::appendRows(QList<QStringList> rows) {
    if (rows.isEmpty())
        return;
    // Qt wants the first and last new row, both inclusive: 20 rows added to 40 are announced as 40
    // to 59. An empty list would put the last before the first, hence the return above.
    const int first = int(m_texts.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_texts.append(std::move(rows));
    endInsertRows();
}

int GridTextModel::rowCount(const QModelIndex& parent) const {
    // Cells of a table have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_texts.size());
}

int GridTextModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant GridTextModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return m_texts[index.row()].value(index.column());
    if (role == Qt::TextAlignmentRole && m_numeric.value(index.column()))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant GridTextModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    // A row indicator shows no row numbers, only the mark of the current row.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return {};
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace kestu::ui
