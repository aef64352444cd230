#pragma once

namespace kestu::reports::antemortem {

// Registers the report's window classes with the window registry (for kestu-forms):
// TF_RAnteMortemV2.
void registerReportWindows();

} // namespace kestu::reports::antemortem
