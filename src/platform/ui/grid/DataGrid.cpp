/*
 * Shows every field of a query in a table, with an optional strip that marks the current row.
 * reload() rebuilds the columns from the query's fields, resets the model and has it read either
 * all rows or, on demand, just the first; later rows come through the view's fetchMore() or
 * readRows(). The model keeps each row twice, as display text and as raw values, and the two must
 * stay in step. On demand, the query's cursor is the reading position, so other code must not move
 * it between batches.
 */
#include "DataGrid.h"

#include "platform/ui/Description.h"
#include "platform/ui/Form.h"

#include "GridStyles.h"
#include "GridTextModel.h"
#include "platform/fieldtext/FieldText.h"
#include "platform/ui/Application.h"

#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPointer>
#include <limits>

namespace kestu::ui {

GridColumn::GridColumn(DataGrid* grid, int index, const QString& fieldName, const QString& title)
    : QObject(grid)
    , m_index(index)
    , m_fieldName(fieldName)
    , m_title(title) {}

DataGrid* GridColumn::grid() const {
    // The constructor makes the grid the parent, and the cast relies on the column never being
    // given another one.
    return static_cast<DataGrid*>(parent());
}

// The rows a grid shows: read from its query in one go, or, fetching on demand, a batch at a time
// as the view asks for more (the query's current row is then the next row not yet read).
class QueryRowsModel : public GridTextModel {
public:
    using GridTextModel::GridTextModel;

    static constexpr int batchSize = 64;

    void reset(QStringList titles, QList<bool> numeric, db::Query* source) {
        // Old values go before the base class resets, so none of them can be paired with the new
        // columns. The model is empty until readUpTo() runs.
        m_values.clear();
        m_source = source;
        GridTextModel::reset(std::move(titles), std::move(numeric));
    }

    // Reads rows from the query until the grid holds at least count of them or the query ends.
    void readUpTo(int count) {
        db::Query* q = m_source.data();
        // count is a total, not a number of rows to add: with 64 rows held, a count of 100 reads
        // at most 36 more.
        if (!q || !q->isActive() || q->eof() || count <= rowCount())
            return;
        QList<QStringList> texts;
        // next() runs after each row is copied, so the query ends on the first unread row and the
        // next call carries on from there.
        for (int n = rowCount(); n < count && !q->eof(); ++n, q->next()) {
            QStringList rowTexts;
            QVariantList rowValues;
            for (int i = 0; i < columnCount(); ++i) {
                const db::Field field = q->field(i);
                rowTexts.append(i18n::fieldText(field));
                rowValues.append(field.value());
            }
            texts.append(std::move(rowTexts));
            m_values.append(std::move(rowValues));
        }
        // Added in one go, after the raw values are stored, so value() can already answer for the
        // new rows when the view learns of them.
        appendRows(std::move(texts));
    }
    bool atEnd() const {
        const db::Query* q = m_source.data();
        // A missing or closed query counts as finished, which stops the view from asking for more.
        return !q || !q->isActive() || q->eof();
    }

    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && !atEnd(); }
    void fetchMore(const QModelIndex& parent) override {
        if (!parent.isValid())
            readUpTo(rowCount() + batchSize);
    }

    QVariant value(int row, int column) const {
        if (row < 0 || row >= m_values.size())
            return {};
        // QList::value() gives an invalid QVariant for a column out of range, so only the row
        // needs a check.
        return m_values[row].value(column);
    }

private:
    // One entry per row of the base class's texts, at the same index.
    QList<QVariantList> m_values;
    QPointer<db::Query> m_source;
};

// The strip left of the rows: a narrow blank section per row, the current one marked with a small
// black triangle pointing at it.
class RowIndicator : public QHeaderView {
public:
    static constexpr int kWidth = 12;

    explicit RowIndicator(QTableView* grid)
        : QHeaderView(Qt::Vertical, grid)
        , m_grid(grid) {
        setSectionsClickable(false);
        setHighlightSections(false);
        setSectionResizeMode(QHeaderView::Fixed);
        setFixedWidth(kWidth);
    }

    // Called once the grid has its selection model (setModel() makes a new one).
    void follow() {
        // Repaints the whole strip, because the mark has to vanish from the old row as well as
        // appear on the new one.
        connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, viewport(),
                qOverload<>(&QWidget::update));
    }

protected:
    // The table view takes the strip's width from this hint, so it has to agree with the fixed
    // width.
    QSize sizeHint() const override { return {kWidth, QHeaderView::sizeHint().height()}; }
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        // The section's style may leave its own clip behind (a style sheet's padding clips to
        // nothing in a strip this narrow).
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        // Without a current cell the row is -1, which matches no section, so nothing is marked.
        if (logicalIndex != m_grid->currentIndex().row())
            return;
        const QPointF centre = QRectF(rect).center();
        // In a strip 12 wide with rows of 20, half is 3: the triangle is 6 high and reaches from
        // 1.5 left of the centre to 3 right of it.
        const qreal half = std::min(rect.width(), rect.height()) / 4.0;
        const QPointF tip[] = {{centre.x() - half / 2, centre.y() - half},
                               {centre.x() + half, centre.y()},
                               {centre.x() - half / 2, centre.y() + half}};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::black);
        painter->drawPolygon(tip, 3);
        painter->restore();
    }

private:
    QTableView* m_grid;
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
    auto* indicator = new RowIndicator(this);
    setVerticalHeader(indicator);
    // Must come after setModel(), which creates the selection model that follow() connects to. A
    // later setModel() would need another follow().
    indicator->follow();
    // Set after the header was replaced, since row heights belong to the header object and would
    // be lost with the old one.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    DefaultGridStyle::follow(this);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (GridColumn* c = column(section)) {
            // Looked up at each click, so a handler assigned or changed later takes effect.
            const Handler h = handler("OnTitleClick");
            if (h.isValid())
                Application::instance().guard([&] { h(c); });
        }
    });
    connect(this, &QTableView::doubleClicked, this, [this] { fireGuarded("OnDblClick"); });
    connect(this, &QTableView::clicked, this, [this] { fireGuarded("OnCellClick"); });
}

DataGrid::~DataGrid() = default;

void DataGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (!hasFocus() || !currentIndex().isValid())
        return;
    // drawRect() paints one pixel more than the rectangle's size, so the right and bottom edges
    // move in by 2 to leave one pixel free on every side: in a cell 80 wide the frame covers
    // pixels 1 to 78.
    const QRect cell = visualRect(currentIndex()).adjusted(1, 1, -2, -2);
    if (!cell.isValid())
        return;
    QPainter painter(viewport());
    QPen pen(palette().color(QPalette::Active, QPalette::HighlightedText));
    pen.setStyle(Qt::DotLine);
    painter.setPen(pen);
    painter.drawRect(cell);
}

void DataGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // The dotted frame depends on the focus, so it has to be drawn or removed now; focusOutEvent()
    // does the same.
    viewport()->update();
}

void DataGrid::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void DataGrid::setQuery(db::Query* query) {
    m_query = query;
    reload();
}

db::Query* DataGrid::query() const {
    return m_query.data();
}

void DataGrid::reload() {
    QStringList names;
    QStringList titles;
    QList<bool> numeric;
    db::Query* q = m_query.data();
    if (q && q->isActive()) {
        // On demand the query is not rewound: the grid begins at the row the query stands on.
        if (!m_fetchOnDemand)
            q->first();
        for (int i = 0; i < q->fieldCount(); ++i) {
            const db::Field field = q->field(i);
            names.append(field.name());
            titles.append(field.displayName());
            numeric.append(field.type() == db::FieldType::Integer || field.type() == db::FieldType::Float);
        }
    }
    QStringList oldNames;
    for (GridColumn* c : std::as_const(m_columns))
        oldNames.append(c->fieldName());
    // Columns are replaced only when the field names or their order change. Otherwise the same
    // GridColumn objects live on, and pointers to them stay good across a reload; after a change,
    // old pointers dangle.
    if (oldNames != names || titles.size() != m_columns.size()) {
        qDeleteAll(m_columns);
        m_columns.clear();
        for (int i = 0; i < names.size(); ++i)
            m_columns.append(new GridColumn(this, i, names[i], titles[i]));
    }
    // The position must be read before the reset below, which clears the current cell. On demand
    // the row restarts at 0, as only one row is read back.
    const int selected = selectedIndex();
    const int row = currentIndex().isValid() && !m_fetchOnDemand ? currentIndex().row() : 0;
    m_model->reset(titles, numeric, q && q->isActive() ? q : nullptr);
    // All the rows, or on demand the first (the view asks for more as it needs them).
    m_model->readUpTo(m_fetchOnDemand ? 1 : std::numeric_limits<int>::max());
    // Columns as wide as their titles and values, within reason.
    horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    // Content 30 wide becomes 38 and is raised to 48; 400 is cut to 320. On demand, the widths
    // reflect just the rows read so far.
    for (int c = 0; c < columnCount(); ++c)
        setColumnWidth(c, std::clamp(columnWidth(c) + 8, 48, 320));
    // Column 5 becomes 2 if the new query has three fields, and 0 if there are none. With no
    // current cell this only remembers the column, and the call below picks it up through
    // selectedIndex().
    setSelectedIndex(std::min(selected, std::max(0, columnCount() - 1)));
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(std::min(row, m_model->rowCount() - 1), selectedIndex()));
}

void DataGrid::setIndicator(bool shown) {
    verticalHeader()->setVisible(shown);
}

bool DataGrid::indicator() const {
    // isHidden() rather than isVisible(), so the answer is right even while the grid itself is not
    // on screen.
    return !verticalHeader()->isHidden();
}

void DataGrid::setBoldTitles(bool bold) {
    // The qualifier is needed: without it the member of the same name hides the free function.
    ui::setBoldTitles(this, bold);
}

void DataGrid::loaded() {
    applyGridStyle(this, DefaultGridStyle::instance().sheet());
}

void DataGrid::readRows(int count) {
    m_model->readUpTo(count);
}

bool DataGrid::allRowsRead() const {
    return m_model->atEnd();
}

int DataGrid::currentRow() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void DataGrid::setCurrentRow(int row) {
    // On demand, a row not yet read is ignored; call readRows() first to reach it.
    if (row >= 0 && row < m_model->rowCount())
        setCurrentIndex(m_model->index(row, selectedIndex()));
}

QVariant DataGrid::value(int row, int column) const {
    return m_model->value(row, column);
}

int DataGrid::selectedIndex() const {
    // The current cell wins; m_selected stands in while there is none, as in an empty grid.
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

QString DataGrid::cellText(int row, int column) const {
    return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
}

bool DataGrid::setDescribed(Form& form, QObject* component, const QByteArray& property,
                            const DescriptionValue& value) {
    auto* grid = static_cast<DataGrid*>(component);
    if (property == "Indicator") {
        grid->setIndicator(value.toBool());
        return true;
    }
    if (property == "TitleFont.Style") {
        bool bold = false;
        for (const QString& item : value.items) {
            DescriptionValue one = value;
            one.items = QStringList{item};
            // Each item is checked on its own, and oneOf() comes first so that it also runs for
            // items after a "Bold". One "Bold" is enough: Bold, Regular gives true, and an empty
            // list gives false.
            bold = one.oneOf({QStringLiteral("Regular"), QStringLiteral("Bold")}) == 1 || bold;
        }
        grid->setBoldTitles(bold);
        return true;
    }
    if (property != "Query")
        return false;
    // A component of another class also ends up null here and is reported as a missing query.
    auto* query = qobject_cast<db::Query*>(form.findComponent(value.text()));
    if (!query)
        value.fail(QStringLiteral("no query '%1'").arg(value.text()));
    grid->setQuery(query);
    return true;
}

} // namespace kestu::ui
