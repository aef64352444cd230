#pragma once

// The add-on's exported entry points, as a host loads them with dlsym().
//
// Order of use: load the library; write the session hand-over rows on the connection whose
// handle is passed next; DBSync; Ex_F_RAnteMortemV2 as often as needed; LibExit; unload.
// DBSync reports a failure by throwing a std::exception (the host and the add-on share the C++
// run time); its message is the database's own.

#include <cstdint>

extern "C" {

// Hands over the host's open connection (a handle of the database layer's session registry) and
// the session parameters. The first and third arguments are ignored.
void DBSync(std::uint32_t, std::uint32_t handle, std::uint32_t);

// Opens the ante-mortem report window; the first argument is ignored. modal (any nonzero byte):
// refuses with a warning when the server's clock and the local one are more than three hours
// apart, else shows the window and returns when it is closed; the window is freed either way.
// Otherwise the window is shown and the call returns at once; the window lives until LibExit.
void Ex_F_RAnteMortemV2(std::uint32_t, std::uint8_t modal);

// Releases the add-on's shared objects and every window it opened; only unloading may follow.
void LibExit();

// The exports' types, for dlsym().
typedef void (*KestuDBSync)(std::uint32_t, std::uint32_t handle, std::uint32_t);
typedef void (*KestuExFRAnteMortemV2)(std::uint32_t, std::uint8_t modal);
typedef void (*KestuLibExit)();
}
