#pragma once

#include <QString>

namespace kestu::session {

// The parameters the host hands over for the session: its hand-over rows as "NAME=value" lines
// (each ended by CR LF, the marker removed from the name), read on the library's connection and
// then deleted. Database errors reach the caller as exceptions.
QString takeHandOverParameters();

} // namespace kestu::session
