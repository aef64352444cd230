#pragma once

namespace kestu::ui {

// Installs, once per Qt application, the filter that hands key events to the library's key
// handlers: first the window's (when it previews keys), then the focused control's. Forms call it.
void installKeyRouter();
// Removes it again (the library is being released; the Qt application may be the host's).
void removeKeyRouter();

} // namespace kestu::ui
