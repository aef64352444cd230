// The text of the last failed system call (errno), in the user's locale.
#pragma once

#include <QString>
#include <cerrno>
#include <cstring>

namespace kestu::system {

inline QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace kestu::system
