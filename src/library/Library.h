#pragma once

// The add-on's life: load, the session hand-over (DBSync), release (LibExit) and unload. The C
// exports and the load/unload hooks of the shared library call these; tests call them directly.

#include "platform/db/Types.h"

namespace kestu::library {

enum class State { Unloaded, Loaded, Synchronized, Released };

State state();

// The load sequence: the product name handed down, the modules' start-up sections, the component pack's
// deferred start-up, the shared objects in their order, the short date format "dd/mm/yyyy". No database work.
void load();

// Adopts the host's connection handle and session parameters; throws on failure (the steps
// already done stay done).
void DBSync(db::ConnectionHandle handle);

// Frees the shared objects in their order and runs the component pack's shutdown.
void LibExit();

// The unload sequence: the modules' shutdown sections, then the component pack's check, which
// reports "Need call dxFinalize before free library!" on standard error when LibExit was not
// called.
void unload();

} // namespace kestu::library
