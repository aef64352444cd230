#pragma once

#include <QString>

namespace kestu::system {

// Loading shared libraries at run time. A library is named by its file (a name without a folder
// is a file in the working folder, never a search on the library path) and is loaded only when
// it and the libraries it brings from its own run path pass the trust check (see
// trustedLibrary()). What is loaded is the very file that was checked: each file is opened once,
// checked through its descriptor and loaded through it, the libraries it brings from its run path
// first. Each successful load must be matched by a release.
class LibraryLoader {
public:
    // The handle, or null when the library is not trusted or cannot be loaded (see lastError()).
    static void* load(const QString& path);
    static void release(void* handle);
    // The name the system loaded the library under, while it is loaded: a name that loads this
    // very file, for a caller that must hand the library to code that loads it by itself (as
    // SQLite loads its extensions). Empty for a handle this loader did not give.
    static QString loadedName(void* handle);
    // The address of an exported symbol, or null.
    static void* symbol(void* handle, const char* name);
    // Why the last load or look-up failed.
    static QString lastError();
};

} // namespace kestu::system
