/*
 * Makes the report window available from the form registry under its class name.
 */
#include "ReportWindows.h"

#include "TF_RAnteMortemV2.h"

#include "platform/ui/FormRegistry.h"

namespace kestu::reports::antemortem {

void registerReportWindows() {
    ui::FormRegistry::add<TF_RAnteMortemV2>(QStringLiteral("TF_RAnteMortemV2"));
}

} // namespace kestu::reports::antemortem
