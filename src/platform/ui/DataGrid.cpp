/*
 * Shows the rows of a query as a read-only table. reload() walks the open query once and copies
 * titles, number flags and cell texts into the model; the view then paints from that copy, so
 * later changes in the query show only after another reload(). The selected column is read from
 * the view's current cell, with m_selected standing in while there is no such cell. Clicks leave
 * as named events that run the bound handlers under a guard.
 */
#include "DataGrid.h"

#include "Application.h"
#include "FieldText.h"

#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QHeaderView>

namespace kestu::ui {

GridColumn::GridColumn(DataGrid* grid, int index, const QString& fieldName, const QString& title)
    : QObject(grid)
    , m_index(index)
    , m_fieldName(fieldName)
    , m_title(title) {}

DataGrid* GridColumn::grid() const {
    return static_cast<DataGrid*>(parent());
}

// The rows a grid shows, read from its query in one go.
class QueryRowsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Resetting drops the view's current cell and selection, so reload() reads both before it
    // calls this and sets them again afterwards.
    void reset(QStringList titles, QList<bool> numeric, QList<QStringList> rows) {
        beginResetModel();
        m_titles = std::move(titles);
        m_numeric = std::move(numeric);
        m_rows = std::move(rows);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_titles.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        // The row is taken unchecked, so it must come from an index of this model; a column
        // missing from a row gives an empty text.
        if (role == Qt::DisplayRole)
            return m_rows[index.row()].value(index.column());
        // Numbers line up on the right, as in every grid of the suite.
        if (role == Qt::TextAlignmentRole && m_numeric.value(index.column()))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
            return m_titles.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QStringList m_titles;
    QList<bool> m_numeric;
    QList<QStringList> m_rows;
};

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent)
    , Control(this)
    , m_model(new QueryRowsModel(this)) {
    resize(320, 120);
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setFocusPolicy(Qt::StrongFocus);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // A title click passes the clicked column to the handler as its sender, not the grid, so it
    // cannot go through fireGuarded() and sets up the guard itself.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (GridColumn* c = column(section)) {
            const Handler h = handler("OnTitleClick");
            if (h.isValid())
                Application::instance().guard([&] { h(c); });
        }
    });
    connect(this, &QTableView::doubleClicked, this, [this] { fireGuarded("OnDblClick"); });
    connect(this, &QTableView::clicked, this, [this] { fireGuarded("OnCellClick"); });
}

DataGrid::~DataGrid() = default;

void DataGrid::setQuery(db::Query* query) {
    m_query = query;
    reload();
}

void DataGrid::reload() {
    QStringList names;
    QStringList titles;
    QList<bool> numeric;
    QList<QStringList> rows;
    db::Query* q = m_query.data();
    // Without an open query the lists stay empty, and the code below then clears the columns and
    // the rows.
    if (q && q->isActive()) {
        q->first();
        for (int i = 0; i < q->fieldCount(); ++i) {
            const db::Field field = q->field(i);
            names.append(field.name());
            titles.append(field.displayName());
            numeric.append(field.type() == db::FieldType::Integer || field.type() == db::FieldType::Float);
        }
        // This moves the query's own position: afterwards it stands at its end, not on the row
        // where it was before.
        for (; !q->eof(); q->next()) {
            QStringList row;
            row.reserve(names.size());
            for (int i = 0; i < names.size(); ++i)
                row.append(fieldText(q->field(i)));
            rows.append(row);
        }
    }
    QStringList oldNames;
    for (GridColumn* c : std::as_const(m_columns))
        oldNames.append(c->fieldName());
    // Unchanged field names in the same order keep the column objects, so pointers to them stay
    // good over a refresh; otherwise they are deleted and made anew.
    if (oldNames != names || titles.size() != m_columns.size()) {
        qDeleteAll(m_columns);
        m_columns.clear();
        for (int i = 0; i < names.size(); ++i)
            m_columns.append(new GridColumn(this, i, names[i], titles[i]));
    }
    // Both must be read before the reset below, which leaves no current cell to ask.
    const int selected = selectedIndex();
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    m_model->reset(titles, numeric, rows);
    // Columns as wide as their titles and values, within reason.
    horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    // A column that needs 30 pixels becomes 38 and is raised to 48; one that needs 400 is cut to
    // 320.
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, std::clamp(columnWidth(c) + 8, 48, 320));
    // With no current cell after the reset this only stores the column, which selectedIndex()
    // returns two lines down. Column 5 of a grid that now has 3 becomes 2; without columns it
    // becomes 0.
    setSelectedIndex(std::min(selected, std::max(0, columnCount() - 1)));
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(std::min(row, m_model->rowCount() - 1), selectedIndex()));
}

int DataGrid::selectedIndex() const {
    return currentIndex().isValid() ? currentIndex().column() : m_selected;
}

void DataGrid::setSelectedIndex(int index) {
    m_selected = index;
    if (currentIndex().isValid())
        setCurrentIndex(m_model->index(currentIndex().row(), index));
}

int DataGrid::rowCount() const {
    return m_model->rowCount();
}

// A row or column out of range makes an invalid index, for which the model gives an empty value
// and so an empty text.
QString DataGrid::cellText(int row, int column) const {
    return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
}

} // namespace kestu::ui
