#pragma once

#include <QDateTime>

namespace kestu::session {

// The database server's date and time, read on the library's connection; database errors reach
// the caller as exceptions.
QDateTime serverDateTime();

} // namespace kestu::session
