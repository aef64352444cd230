#pragma once

#include "TF_RAnteMortemV2.h"

#include <QDateTime>
#include <QPointer>

namespace kestu::reports::antemortem {

// The report window of the most recent Ex_F_RAnteMortemV2; null once that window is freed.
extern QPointer<TF_RAnteMortemV2> F_RAnteMortemV2;

// Opens a new report window. Modal: refuses with a warning when the server's clock and the local
// clock are more than three hours apart (exactly three hours passes), else shows the window until
// it is closed; the window is freed either way. Modeless: shows it and returns; closing hides
// it, and it lives until the library releases its windows. A failure to read the server's clock
// reaches the caller, the window staying alive and hidden.
void Ex_F_RAnteMortemV2(bool modal);

// The clock check: false when server and local time are more than three hours apart. The local
// clock is read before and after the server's (localBefore, localAfter) and the server's is
// known to the second, so the check refuses only a difference that no reading could explain.
bool clocksAgree(const QDateTime& server, const QDateTime& localBefore, const QDateTime& localAfter);

} // namespace kestu::reports::antemortem
