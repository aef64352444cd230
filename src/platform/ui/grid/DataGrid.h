#pragma once

#include <QByteArray>

#include "GridColumn.h"
#include "platform/ui/Control.h"

#include <QPointer>
#include <QTableView>

namespace kestu::db {
class Query;
}

namespace kestu::ui {

class Form;
struct DescriptionValue;

class QueryRowsModel;

// A read-only grid over the rows of a query: one column per field, titled by the field's display
// name, values as i18n::fieldText() writes them. The grid reads the rows when reload() is called (the
// query is read to its end; a later first() runs it again). OnTitleClick receives the clicked
// column, OnDblClick follows a double click on a row.
//
// Fetching on demand, reload() reads only the first screen of rows from the query as it stands
// and the rest as the user scrolls towards them, the way Qt's SQL models fetch more: a pick list
// over a million rows opens as fast as over ten. The query must then be freshly opened (the grid
// reads on from its current row) and left alone while the grid shows it.
//
// Every grid follows the default grid style (see GridStyles.h) from its creation on.
class DataGrid : public QTableView, public Control {
    Q_OBJECT
public:
    // Sets a property its window description gives (see ComponentKinds.h); false when the
    // control has no such property.
    static bool setDescribed(Form& form, QObject* component, const QByteArray& property,
                             const DescriptionValue& value);

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    db::Query* query() const;
    // Shows the rows of an open query (or nothing for a closed one).
    void setQuery(db::Query* query);
    // Reads the query's rows again, from its first row; keeps the selected column.
    void reload();

    bool fetchOnDemand() const { return m_fetchOnDemand; }
    void setFetchOnDemand(bool on) { m_fetchOnDemand = on; }
    // Reads rows until the grid holds count of them or the query has none left.
    void readRows(int count);
    // True when every row of the query is in the grid.
    bool allRowsRead() const;
    // The current row (-1 without rows) and the value of a cell as the query delivered it.
    int currentRow() const;
    void setCurrentRow(int row);
    QVariant value(int row, int column) const;

    int columnCount() const { return int(m_columns.size()); }
    GridColumn* column(int index) const { return m_columns.value(index); }
    // The selected column's index (0 when there are no columns).
    int selectedIndex() const;
    void setSelectedIndex(int index);
    int rowCount() const;
    // The shown text of a cell.
    QString cellText(int row, int column) const;

    // The row indicator: a narrow strip left of the rows that marks the current one. Hidden at
    // first.
    bool indicator() const;
    void setIndicator(bool shown);
    // Column titles in bold, whatever font the grid style gives them.
    void setBoldTitles(bool bold);

    // The window's description may have given the grid a font and colours: the grid style goes
    // over them.
    void loaded() override;

protected:
    // With the focus, the current cell is framed with a dotted line in the colour of selected
    // text, whatever moved the focus there: the style's own mark shows only after a Tab and is
    // lost on the selection's colour.
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<db::Query> m_query;
    QueryRowsModel* m_model;
    QList<GridColumn*> m_columns;
    int m_selected = 0;
    bool m_fetchOnDemand = false;
};

} // namespace kestu::ui
