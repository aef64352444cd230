#pragma once

#include "ReportLayout.h"

#include <QSize>

namespace kestu::report {

// The paper of a layout in whole points, as the print system names it: a size within a hair (3
// points) of a standard size is that size (the first in the print system's order), any other is
// rounded to the point. Landscape when the layout is wider than high.
QSize paperSizePoints(const PageSetup& page);

} // namespace kestu::report
