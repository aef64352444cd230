#pragma once

#include "platform/report/Page.h"

#include <QColor>

class QPainter;

namespace kestu::report {

// A page's colour as the painter takes it.
inline QColor paintColour(const Colour& c) {
    return QColor(c.red, c.green, c.blue, c.alpha);
}

// Paints a laid-out page on a painter whose device has `dotsPerMm` device pixels per
// millimetre and the same logical resolution (so fonts in points come out at their size),
// with the origin at the paper's top-left corner.
void paintPage(QPainter& painter, const Page& page, double dotsPerMm);

} // namespace kestu::report
