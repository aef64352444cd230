#pragma once

#include "platform/db/Query.h"
#include "platform/ui/Control.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QTableView;

namespace kestu::ui {
class GridTextModel;
}

namespace kestu::errors {

// A read-only grid over chosen fields of a query: one column per field, in the order given, with
// its own centred title and width (0: the rest of the grid's width), and an optional footer that
// counts the rows under one column with a number format ("Total:,0"). It reads the query's rows
// when reload() is called and whenever it is shown. It follows the default grid style.
class ColumnGrid : public QWidget, public ui::Control {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        int width = 0;
    };

    explicit ColumnGrid(QWidget* parent = nullptr);
    ~ColumnGrid() override;

    void setQuery(db::Query* query);
    db::Query* query() const { return m_query.data(); }
    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return m_columns; }
    // The footer's count under the column of that field, formatted; no footer when empty.
    void setFooter(const QString& field, const QString& format);

    // Reads the query's rows again from its first row (nothing when it is closed).
    void reload();

    int rowCount() const;
    // The shown text of a cell, and the footer's text.
    QString cellText(int row, int column) const;
    QString footerText() const;
    QTableView* view() const { return m_view; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeFooter();
    // The footer strip in the default grid style's footer colours and font.
    void applyFooterStyle();

    QPointer<db::Query> m_query;
    QList<Column> m_columns;
    QString m_footerField;
    QString m_footerFormat;
    QTableView* m_view;
    ui::GridTextModel* m_model;
    QLabel* m_footer;
};

} // namespace kestu::errors
