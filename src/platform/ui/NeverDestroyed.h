#pragma once

// An object made on first use in static storage and never destroyed: for state that code running
// among the static destructors (a library's unload) still reaches. It takes no heap memory of its
// own, so nothing is left behind when the library is unloaded.

#include <new>

namespace kestu::ui {

template <typename T> T& neverDestroyed() {
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* object = new (storage) T();
    return *object;
}

} // namespace kestu::ui
