#pragma once

namespace kestu::ui {

// Whether a window manager looks after this display's windows: maximizes a window that asks for
// it and gives the focus to another window when one closes. On X11 one runs when the root window
// names its check window (_NET_SUPPORTING_WM_CHECK); the other platforms (offscreen, Wayland) do
// these things themselves and count as managed.
bool windowManagerRunning();

} // namespace kestu::ui
