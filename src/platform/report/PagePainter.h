#pragma once

#include "Page.h"

class QPainter;

namespace kestu::report {

// Paints a laid-out page on a painter whose device has `dotsPerMm` device pixels per
// millimetre and the same logical resolution (so fonts in points come out at their size),
// with the origin at the paper's top-left corner.
void paintPage(QPainter& painter, const Page& page, double dotsPerMm);

} // namespace kestu::report
