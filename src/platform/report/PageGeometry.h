#pragma once

#include "platform/report/ReportLayout.h"

#include <QPageLayout>

namespace kestu::report {

// The paper of a layout as Qt's page layout, without margins: the engine places everything
// from the paper's corner itself.
QPageLayout pageLayout(const PageSetup& page);

} // namespace kestu::report
