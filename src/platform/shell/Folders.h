#pragma once

#include <QString>

namespace kestu::shell {

// The folder of the running program's executable (the host's, when the library runs in it).
QString hostExecutableDir();

} // namespace kestu::shell
