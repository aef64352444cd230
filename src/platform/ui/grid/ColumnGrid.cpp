/*
 * Copies the chosen fields of a query into a text model and shows them in a table view above a
 * footer strip. The setters for query, columns and footer store their part and then run reload(),
 * which refills the model, sets the column widths and writes the row count. placeFooter() then
 * puts the count under its column and runs again whenever that column may have moved. The query is
 * read through its own cursor, so filling the grid moves the query's current row.
 */
#include "ColumnGrid.h"

#include "platform/fieldtext/FieldText.h"
#include "platform/report/DisplayFormat.h"
#include "platform/ui/Application.h"
#include "platform/ui/grid/GridStyles.h"
#include "platform/ui/grid/GridTextModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace kestu::errors {

ColumnGrid::ColumnGrid(QWidget* parent)
    : QWidget(parent)
    , Control(this)
    , m_view(new QTableView(this))
    , m_model(new ui::GridTextModel(this))
    , m_footer(new QLabel(this)) {
    resize(320, 120);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    // The footer strip; its label is placed under the counted column.
    auto* strip = new QWidget(this);
    strip->setAutoFillBackground(true);
    layout->addWidget(strip);
    // The label sits in the strip without a layout, since placeFooter() sets its geometry by hand.
    // Other methods reach the strip as the label's parentWidget(), so the label must stay its
    // direct child.
    m_footer->setParent(strip);
    m_footer->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    strip->hide();

    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setWordWrap(false);
    setFocusProxy(m_view);
    ui::DefaultGridStyle::follow(m_view);
    applyFooterStyle();
    // The style instance is shared by all grids; with this as the context, the connection ends
    // when the grid is destroyed.
    connect(&ui::DefaultGridStyle::instance(), &ui::DefaultGridStyle::changed, this,
            [this] { applyFooterStyle(); });
    // Resizing a column or scrolling sideways shifts the counted column, and the label does not
    // move with the view by itself.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeFooter(); });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeFooter(); });
    connect(m_view, &QTableView::doubleClicked, this, [this] { fireGuarded("OnDblClick"); });
}

ColumnGrid::~ColumnGrid() = default;

void ColumnGrid::setQuery(db::Query* query) {
    m_query = query;
    reload();
}

void ColumnGrid::setColumns(const QList<Column>& columns) {
    m_columns = columns;
    // Throws, through reload(), when an active query lacks one of these fields.
    reload();
}

void ColumnGrid::setFooter(const QString& field, const QString& format) {
    m_footerField = field;
    m_footerFormat = format;
    m_footer->parentWidget()->setVisible(!field.isEmpty());
    reload();
}

void ColumnGrid::reload() {
    QStringList titles;
    QList<bool> numeric;
    QList<QStringList> rows;
    for (const Column& c : std::as_const(m_columns))
        titles.append(c.title);
    // Null once the query has been deleted; as with a closed query, the grid then shows its titles
    // and no rows.
    db::Query* q = m_query.data();
    if (q && q->isActive()) {
        QList<int> indexes;
        for (const Column& c : std::as_const(m_columns)) {
            const int index = q->fieldIndex(c.field);
            // A missing field stops here, before the query is moved or the model reset, so the
            // grid keeps the rows it had.
            if (index < 0)
                q->fieldByName(c.field); // throws "Field 'NAME' not found"
            indexes.append(index);
        }
        q->first();
        for (int index : std::as_const(indexes)) {
            const db::FieldType type = q->field(index).type();
            numeric.append(type == db::FieldType::Integer || type == db::FieldType::Float);
        }
        // Runs to the end of the query and leaves it there; a caller that needs its current row
        // must restore it.
        for (; !q->eof(); q->next()) {
            QStringList row;
            row.reserve(indexes.size());
            for (int index : std::as_const(indexes))
                row.append(i18n::fieldText(q->field(index)));
            rows.append(row);
        }
    }
    m_model->reset(titles, numeric, rows);
    QHeaderView* header = m_view->horizontalHeader();
    // Only the last column can take up the remaining width. A width of 0 on an earlier column just
    // leaves its present width alone.
    header->setStretchLastSection(!m_columns.isEmpty() && m_columns.last().width == 0);
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].width > 0)
            m_view->setColumnWidth(i, m_columns[i].width);
    // Counts rows, not values, so rows where the footer's field is null are included.
    if (!m_footerField.isEmpty())
        m_footer->setText(report::formatNumber(double(rows.size()), m_footerFormat));
    placeFooter();
}

int ColumnGrid::rowCount() const {
    return m_model->rowCount();
}

QString ColumnGrid::cellText(int row, int column) const {
    return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
}

QString ColumnGrid::footerText() const {
    // The label keeps its last text when the footer is switched off, so the field name decides.
    return m_footerField.isEmpty() ? QString() : m_footer->text();
}

void ColumnGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown rows follow the query as it is now; a failing query goes to the exception handler.
    ui::Application::instance().guard([this] { reload(); });
}

void ColumnGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFooter();
}

void ColumnGrid::applyFooterStyle() {
    QWidget* strip = m_footer->parentWidget();
    const ui::GridStyleSheet* sheet = ui::DefaultGridStyle::instance().sheet();
    const ui::GridStyle footer = sheet ? sheet->style(ui::GridPart::Footer) : ui::GridStyle();
    // Starting from a fresh palette drops the colours of the previous sheet when the new one sets
    // none.
    QPalette palette;
    if (footer.color.isValid())
        palette.setColor(QPalette::Window, footer.color);
    if (footer.textColor.isValid())
        palette.setColor(QPalette::WindowText, footer.textColor);
    strip->setPalette(palette);
    m_footer->setFont(footer.font.value_or(QFont()));
    // Room for the taller of the two fonts: heights of 15 and 18 give a strip of 26.
    strip->setFixedHeight(std::max(m_view->fontMetrics().height(), m_footer->fontMetrics().height()) + 8);
}

void ColumnGrid::placeFooter() {
    int column = -1;
    // Field names match without regard to case; if a field is shown twice, the last of its columns
    // gets the footer.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(m_footerField, Qt::CaseInsensitive) == 0)
            column = i;
    if (column < 0)
        return;
    // The section position already allows for horizontal scrolling; the frame width converts it
    // from the header's coordinates to the strip's. With a section at 100 and a frame of 1, the
    // label starts at 103. In a column 80 wide it gets 76, or more if its text needs it.
    const int left = m_view->horizontalHeader()->sectionViewportPosition(column) + m_view->frameWidth();
    m_footer->setGeometry(left + 2, 0,
                          std::max(m_view->columnWidth(column) - 4, m_footer->sizeHint().width()),
                          m_footer->parentWidget()->height());
}

} // namespace kestu::errors
