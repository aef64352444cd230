#pragma once

namespace kestu::ui {

// Drops the clicks, key presses and wheel turns that are waiting to be delivered, to any window of
// the program: what the person did while the program was busy and did not answer. Other events
// (painting, timers, the window system's) are delivered as usual.
void dropPendingInput();

} // namespace kestu::ui
