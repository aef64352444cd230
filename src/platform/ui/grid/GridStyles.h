#pragma once

// The looks of a data grid's parts as a component pack's style repository keeps them: named sheets,
// each with a style per part of the grid (content rows, even and odd rows, header, footer,
// selection, …), a style being a background colour, a text colour and a font, any of them unset.
//
// The ui layer holds one sheet that every grid of the library follows, the default grid style.
// It does not make one of its own: the module that owns the suite's style repository installs it
// there, and grids built before it follow it from then on.

#include <QColor>
#include <QFont>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

class QTableView;

namespace kestu::ui {

enum class GridPart {
    Content,     // every data row, unless the even or odd style says otherwise
    ContentEven, // rows counted from 1 as the user sees them: the second, fourth, …
    ContentOdd,  // the first, third, …
    Header,      // column titles
    Footer,      // the summary strip under the rows
    Indicator,   // the strip left of the rows that marks the current one
    Group,       // group rows
    GroupByBox,  // the strip where columns are dropped to group by them
    Selection,   // the selected cells while the grid has the focus
    Inactive,    // the selected cells while it has not
    Preview,     // a row's preview text
    BandHeader,  // band titles (banded views only)
};

struct GridStyle {
    QColor color;     // background; invalid: the grid's own
    QColor textColor; // invalid: the grid's own
    std::optional<QFont> font;
};

class GridStyleSheet {
public:
    GridStyleSheet() = default;
    GridStyleSheet(const QString& name, const QString& caption)
        : m_name(name)
        , m_caption(caption) {}

    QString name() const { return m_name; }
    QString caption() const { return m_caption; }

    bool hasStyle(GridPart part) const { return m_styles.contains(part); }
    // The part's style; unset when the sheet has none for it.
    GridStyle style(GridPart part) const { return m_styles.value(part); }
    void setStyle(GridPart part, const GridStyle& style) { m_styles.insert(part, style); }

private:
    QString m_name;
    QString m_caption;
    QMap<GridPart, GridStyle> m_styles;
};

// Sheets by name, in the order they were added.
class GridStyleRepository {
public:
    void addSheet(const GridStyleSheet& sheet) { m_sheets.append(sheet); }
    const QList<GridStyleSheet>& sheets() const { return m_sheets; }
    // Null when there is no sheet of that name.
    const GridStyleSheet* sheet(const QString& name) const;

private:
    QList<GridStyleSheet> m_sheets;
};

// The sheet the library's grids follow. Not owned: whoever installs a sheet removes it (null)
// before the sheet goes.
class DefaultGridStyle : public QObject {
    Q_OBJECT
public:
    static DefaultGridStyle& instance();

    const GridStyleSheet* sheet() const { return m_sheet; }
    void setSheet(const GridStyleSheet* sheet);

    // Styles the view by the current sheet now and again whenever the sheet changes, for as long
    // as the view lives.
    static void follow(QTableView* view);

signals:
    void changed();

private:
    const GridStyleSheet* m_sheet = nullptr;
};

// Gives a table view the sheet's content font and colours, its even and odd rows, selection and
// header and indicator colours. A null sheet gives back Qt's own look for what an earlier sheet
// set.
void applyGridStyle(QTableView* view, const GridStyleSheet* sheet);

// Column titles in bold over whatever font the sheet gives them (a grid's "TitleFont.Style = Bold").
void setBoldTitles(QTableView* view, bool bold);

} // namespace kestu::ui
