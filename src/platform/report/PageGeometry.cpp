/*
 * Turns a layout's paper into Qt's page layout, which wants a portrait size plus an orientation:
 * 297 x 210 mm becomes 210 x 297 turned to landscape, matched to a near standard size.
 */
#include "PageGeometry.h"

#include <QPageSize>

namespace kestu::report {

QPageLayout pageLayout(const PageSetup& page) {
    const bool landscape = page.width > page.height;
    const QSizeF portrait = landscape ? QSizeF(page.height, page.width) : QSizeF(page.width, page.height);
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

} // namespace kestu::report
