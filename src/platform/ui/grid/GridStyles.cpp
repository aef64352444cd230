#include "GridStyles.h"

#include "platform/ui/Control.h"

#include <QHeaderView>
#include <QTableView>

namespace kestu::ui {

namespace {

// Set on a view that a sheet has styled, so that removing the sheet undoes only that.
constexpr const char* styledProperty = "kestuGridStyled";
// Set on a view whose column titles are bold whatever the sheet says.
constexpr const char* boldTitlesProperty = "kestuBoldTitles";

QFont titleFont(const QTableView* view, QFont font) {
    if (view->property(boldTitlesProperty).toBool())
        font.setBold(true);
    return font;
}

// A header's sections in the style's colours. Sections drawn by a style sheet lose the platform's
// frame, so they get a rule of their own on the right and at the bottom, a shade darker.
QString sectionRule(const GridStyle& style) {
    if (!style.color.isValid() && !style.textColor.isValid())
        return {};
    QStringList parts;
    if (style.color.isValid()) {
        const QString rule = QStringLiteral("1px solid ") + style.color.darker(130).name();
        parts << QStringLiteral("background-color: ") + style.color.name() << QStringLiteral("border: none")
              << QStringLiteral("border-right: ") + rule << QStringLiteral("border-bottom: ") + rule
              << QStringLiteral("padding: 1px 3px");
    }
    if (style.textColor.isValid())
        parts << QStringLiteral("color: ") + style.textColor.name();
    return QStringLiteral("QHeaderView::section { ") + parts.join(QStringLiteral("; ")) +
           QStringLiteral("; }");
}

void setColors(QPalette& palette, QPalette::ColorGroup group, const GridStyle& style,
               QPalette::ColorRole background, QPalette::ColorRole text) {
    if (style.color.isValid())
        palette.setColor(group, background, style.color);
    if (style.textColor.isValid())
        palette.setColor(group, text, style.textColor);
}

} // namespace

const GridStyleSheet* GridStyleRepository::sheet(const QString& name) const {
    for (const GridStyleSheet& s : m_sheets)
        if (s.name() == name)
            return &s;
    return nullptr;
}

DefaultGridStyle& DefaultGridStyle::instance() {
    static DefaultGridStyle style;
    return style;
}

void DefaultGridStyle::setSheet(const GridStyleSheet* sheet) {
    if (sheet == m_sheet)
        return;
    m_sheet = sheet;
    emit changed();
}

void DefaultGridStyle::follow(QTableView* view) {
    applyGridStyle(view, instance().sheet());
    connect(&instance(), &DefaultGridStyle::changed, view,
            [view] { applyGridStyle(view, instance().sheet()); });
}

void applyGridStyle(QTableView* view, const GridStyleSheet* sheet) {
    QHeaderView* header = view->horizontalHeader();
    QHeaderView* indicator = view->verticalHeader();
    // The sheet goes over what the window's description set on the grid itself.
    Control* control = Control::of(view);
    const QFont ownFont = control ? control->ownFont() : QFont();
    const QPalette ownPalette = control ? control->ownPalette() : QPalette();
    if (!sheet) {
        if (!view->property(styledProperty).toBool())
            return;
        view->setProperty(styledProperty, false);
        view->setFont(ownFont);
        header->setFont(titleFont(view, QFont()));
        view->setPalette(ownPalette);
        view->setAlternatingRowColors(false);
        header->setStyleSheet(QString());
        indicator->setStyleSheet(QString());
        indicator->setDefaultSectionSize(view->fontMetrics().height() + 6);
        return;
    }
    view->setProperty(styledProperty, true);
    const GridStyle content = sheet->style(GridPart::Content);
    const GridStyle odd =
        sheet->hasStyle(GridPart::ContentOdd) ? sheet->style(GridPart::ContentOdd) : content;
    const GridStyle even =
        sheet->hasStyle(GridPart::ContentEven) ? sheet->style(GridPart::ContentEven) : content;

    // Qt paints the first row (and the room below the last) in the base colour and every second
    // row in the alternate one: the odd rows are the base.
    QPalette palette = ownPalette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        setColors(palette, group, odd, QPalette::Base, QPalette::Text);
        if (even.color.isValid())
            palette.setColor(group, QPalette::AlternateBase, even.color);
    }
    setColors(palette, QPalette::Active, sheet->style(GridPart::Selection), QPalette::Highlight,
              QPalette::HighlightedText);
    setColors(palette, QPalette::Inactive,
              sheet->style(sheet->hasStyle(GridPart::Inactive) ? GridPart::Inactive : GridPart::Selection),
              QPalette::Highlight, QPalette::HighlightedText);
    view->setPalette(palette);
    view->setAlternatingRowColors(even.color.isValid() && even.color != odd.color);

    view->setFont(content.font.value_or(ownFont));
    header->setFont(titleFont(view, sheet->style(GridPart::Header).font.value_or(view->font())));
    header->setStyleSheet(sectionRule(sheet->style(GridPart::Header)));
    indicator->setStyleSheet(sectionRule(sheet->style(GridPart::Indicator)));
    indicator->setDefaultSectionSize(view->fontMetrics().height() + 6);
}

void setBoldTitles(QTableView* view, bool bold) {
    view->setProperty(boldTitlesProperty, bold);
    const DefaultGridStyle& style = DefaultGridStyle::instance();
    if (style.sheet() || view->property(styledProperty).toBool())
        applyGridStyle(view, style.sheet());
    else
        view->horizontalHeader()->setFont(titleFont(view, view->horizontalHeader()->font()));
}

} // namespace kestu::ui
