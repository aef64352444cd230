// The C exports of libkestu-antemortem.so and its load and unload hooks.

#include "Library.h"

#include "kestu/antemortem.h"
#include "reports/antemortem/RAnteMortemEntry.h"

#define KESTU_EXPORT extern "C" __attribute__((visibility("default")))

KESTU_EXPORT void DBSync(std::uint32_t, std::uint32_t handle, std::uint32_t) {
    kestu::library::DBSync(handle);
}

KESTU_EXPORT void Ex_F_RAnteMortemV2(std::uint32_t, std::uint8_t modal) {
    kestu::reports::antemortem::Ex_F_RAnteMortemV2(modal != 0);
}

KESTU_EXPORT void LibExit() {
    kestu::library::LibExit();
}

namespace {

// Runs the load sequence when the library is loaded and the unload sequence when it is unloaded.
struct LoadHooks {
    LoadHooks() { kestu::library::load(); }
    ~LoadHooks() { kestu::library::unload(); }
};
const LoadHooks g_hooks;

} // namespace
