#pragma once

namespace kestu::ui {

// The desktop's default beep, which controls give for a refused key or value. Counted, so that
// tests can tell that a key was refused.
void beep();
int beepCount();

} // namespace kestu::ui
