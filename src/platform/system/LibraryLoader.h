#pragma once

#include <QString>

namespace kestu::system {

// Loading shared libraries at run time. A library is named by its file (a name without a folder
// is a file in the working folder, never a search on the library path) and is loaded only when
// it and the libraries it brings from its own run path pass the trust check (see
// trustedLibrary()); it is loaded by its resolved path, so nothing can be swapped in between.
// Each successful load must be matched by a release.
class LibraryLoader {
public:
    // The handle, or null when the library is not trusted or cannot be loaded (see lastError()).
    static void* load(const QString& path);
    static void release(void* handle);
    // The address of an exported symbol, or null.
    static void* symbol(void* handle, const char* name);
    // Why the last load or look-up failed.
    static QString lastError();
};

} // namespace kestu::system
