/*
 * Builds the grid sheets from one table of part colours, turning each row into a style with a
 * shared font. Both sheets start out alike, and the banded one then gains a band header.
 */
#include "MainStyleRepository.h"

namespace kestu::session {

namespace {

using ui::GridPart;

struct PartColors {
    GridPart part;
    const char* color;
    const char* textColor;
};

// Every part is in Verdana 8 points.
constexpr PartColors windowsStandard[] = {
    {GridPart::Content, "#FFFFFF", "#000000"},    {GridPart::ContentEven, "#F1F0ED", "#000000"},
    {GridPart::ContentOdd, "#FFFFFF", "#000000"}, {GridPart::Header, "#DEDEBC", "#000000"},
    {GridPart::Footer, "#D4D0C8", "#000000"},     {GridPart::Indicator, "#D4D0C8", "#000000"},
    {GridPart::Group, "#808080", "#D4D0C8"},      {GridPart::GroupByBox, "#3A6EA5", "#FFFFFF"},
    {GridPart::Selection, "#0A246A", "#FFFFFF"},  {GridPart::Inactive, "#0A246A", "#FFFFFF"},
    {GridPart::Preview, "#FFFFFF", "#0A246A"},
};

// For example, the Header row gives a #DEDEBC background with black text in Verdana 8. A part
// without a row gets no style here.
ui::GridStyleSheet windowsStandardSheet(const QString& name) {
    ui::GridStyleSheet sheet(name, QStringLiteral("Windows Standard"));
    const QFont verdana(QStringLiteral("Verdana"), 8);
    for (const PartColors& p : windowsStandard)
        sheet.setStyle(p.part, {QColor(QLatin1String(p.color)), QColor(QLatin1String(p.textColor)), verdana});
    return sheet;
}

} // namespace

ui::GridStyleRepository mainStyleRepository() {
    ui::GridStyleRepository repository;
    // The data module's constructor and destructor look this sheet up by the name "Default", so
    // the texts must stay the same.
    repository.addSheet(windowsStandardSheet(QStringLiteral("Default")));
    ui::GridStyleSheet banded = windowsStandardSheet(QStringLiteral("Default2"));
    // The same grey as Footer and Indicator, #D4D0C8, but in Tahoma 10.
    banded.setStyle(GridPart::BandHeader,
                    {QColor(0xD4, 0xD0, 0xC8), QColor(Qt::black), QFont(QStringLiteral("Tahoma"), 10)});
    repository.addSheet(banded);
    return repository;
}

} // namespace kestu::session
