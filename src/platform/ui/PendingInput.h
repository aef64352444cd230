#pragma once

namespace kestu::ui {

// Drops what the person did while the program was busy and did not answer: the clicks, key
// presses and wheel turns waiting to be delivered now, to any window of the program, and those the
// window system stamped before this call that reach the program only later (a key still on its
// way from the display). Other events (painting, timers, the window system's) are delivered as
// usual. Input stamped after the call is the person's next action and goes through.
void dropPendingInput();

// Starts noting when the window system stamped the input the program receives, which lets
// dropPendingInput() tell input given while the program was busy from input given afterwards.
// Called when the first window is made; calling it again does nothing.
void watchInputTimes();

} // namespace kestu::ui
