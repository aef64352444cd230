#pragma once

#include <functional>

namespace kestu::ui {

// The component pack's unit loader for a library: units register a start-up and a shutdown
// procedure instead of starting when the library loads. initializeForLibrary() runs the
// start-ups in registration order; finalize() runs the shutdowns in reverse and must have run
// before the library is unloaded.
namespace ComponentPack {

void registerUnit(std::function<void()> startUp, std::function<void()> shutDown);
// Runs and forgets the registered start-up procedures.
void initializeForLibrary();
// Runs the registered shutdown procedures, last registered first, and empties the list.
void finalize();
// Shutdown procedures still registered (non-zero means finalize() has not run).
int pendingShutdowns();
// The unload check: true, after writing "Need call dxFinalize before free library!" to
// standard error, when shutdown procedures are still registered.
bool reportMissingFinalize();

} // namespace ComponentPack

} // namespace kestu::ui
