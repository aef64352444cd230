#pragma once

// The model of the suite's grids: rows of display texts under column titles, numbers lined up on
// the right, titles centred, and no row numbers beside the rows.

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace kestu::ui {

class GridTextModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // New titles, which columns hold numbers, and the first rows.
    void reset(QStringList titles, QList<bool> numeric, QList<QStringList> rows = {});
    // Adds rows at the end.
    void appendRows(QList<QStringList> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_titles;
    QList<bool> m_numeric;
    QList<QStringList> m_texts;
};

} // namespace kestu::ui
