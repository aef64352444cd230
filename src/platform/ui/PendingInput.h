#pragma once

namespace kestu::ui {

// Drops what the person did while the program was busy and did not answer: the clicks, key
// presses and wheel turns waiting to be delivered now, to any window of the program, and those the
// window system stamped before this call that reach the program only later (a key still on its
// way from the display). Other events (painting, timers, the window system's) are delivered as
// usual. Input stamped after the call is the person's next action and goes through.
void dropPendingInput();

// Starts noting when the window system stamped the input the program receives, which lets the
// calls below tell input given while the program was busy from input given afterwards. Called
// when the first window is made; calling it again does nothing.
void watchInputTimes();

// For an action that keeps the program busy (a report's run) and drops its own repetitions: true
// when the press that led here (the last click or key press) repeats the one that started the
// previous such action, being given while that action kept the program busy (delivered only once
// it was over, as a button's shortcut is), or pressed again within the desktop's double-click
// interval with no other press between (a double click, a shortcut pressed twice). False for an
// action no press led to. Otherwise it notes the press as the one that started this action.
bool repeatsBusyAction();

} // namespace kestu::ui
