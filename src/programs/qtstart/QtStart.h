#pragma once

// How the suite's programs start Qt: their own options are theirs alone, and a display that cannot
// be reached is one clear message rather than an abort.

#include "programs/QtArguments.h"

#include <QString>

namespace kestu::cli {

// Chooses where the program's windows go, before the application object exists: with windows
// wanted and a display set (DISPLAY, WAYLAND_DISPLAY), that display, falling back to offscreen when
// it cannot be reached (see displayProblem()); otherwise offscreen. A platform the caller chose
// (QT_QPA_PLATFORM) is kept.
void choosePlatform(bool windows);

// Once the application object exists: empty when the windows go where they were meant to, else
// one line saying which display could not be opened.
QString displayProblem();

} // namespace kestu::cli
