#pragma once

#include <QString>

namespace kestu::shell {

// The user's own temporary folder, where the library writes the files it hands to other
// programs: a folder only its owner can enter (mode 0700), under $XDG_RUNTIME_DIR when the
// session has one, else under the system's temporary folder as "kestu-antemortem-<uid>". Never a
// path another user could have prepared: a folder of that name that is not a plain directory
// owned by the user is refused (std::runtime_error), one that is the user's but open to others
// is closed again. The path ends with a slash.
QString userTempFolder();

} // namespace kestu::shell
