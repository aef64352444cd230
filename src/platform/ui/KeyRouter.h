#pragma once

namespace kestu::ui {

// Installs, once per Qt application, the filter that hands key events to the library's key
// handlers: first the window's (when it previews keys), then the focused control's. Forms call it.
void installKeyRouter();
// Removes it again: the library's code must not stay hooked into a Qt application that outlives
// the library.
void removeKeyRouter();

} // namespace kestu::ui
