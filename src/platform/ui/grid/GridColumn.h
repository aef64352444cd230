#pragma once

#include <QObject>
#include <QString>

namespace kestu::ui {

class DataGrid;

// One column of a data grid: the query field it shows and the title above it. A title click hands
// the column to the grid's OnTitleClick handler.
class GridColumn : public QObject {
    Q_OBJECT
public:
    GridColumn(DataGrid* grid, int index, const QString& fieldName, const QString& title);

    DataGrid* grid() const;
    int index() const { return m_index; }
    QString fieldName() const { return m_fieldName; }
    QString title() const { return m_title; }

private:
    int m_index;
    QString m_fieldName;
    QString m_title;
};

} // namespace kestu::ui
