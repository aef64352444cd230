#pragma once

#include <QString>

namespace kestu::system {

// The user's own temporary folder, where a program writes the files it hands to other programs:
// the folder of the program's name, mode 0700, in the session's runtime folder ($XDG_RUNTIME_DIR) when
// it has one that is the user's alone, else in the user's cache folder ($XDG_CACHE_HOME, else
// ~/.cache), which no other user can prepare in advance the way they could a name in a shared
// /tmp ($TMPDIR is not used). Never a path another user could have prepared:
//   - a folder of that name that is not a plain directory owned by the user is refused;
//   - one that is the user's but was open for others to write in is closed and emptied, since
//     anything in it (a link planted at one of the run's file names) may be theirs;
//   - with neither base folder usable, one clear error says which and why.
// Refusals throw std::runtime_error naming the folder. The path ends with a slash. A name that is
// empty, a dot or dots, or holds a slash is no folder of its own and throws std::invalid_argument.
QString userTempFolder(const QString& programName);

} // namespace kestu::system
