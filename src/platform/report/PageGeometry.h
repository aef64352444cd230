#pragma once

#include "ReportLayout.h"

#include <QPageLayout>

namespace kestu::report {

// The paper of a layout as Qt's page layout, without margins: the engine places everything
// from the paper's corner itself.
QPageLayout pageLayout(const PageSetup& page);

} // namespace kestu::report
