#pragma once

#include <QString>

namespace kestu::shell {

// Loading shared libraries at run time. A bare file name is searched on the system's library
// search path (LD_LIBRARY_PATH, the caller's run path, the linker's cache), a path is taken as it
// is. Each successful load must be matched by a release.
class LibraryLoader {
public:
    // The handle, or null when the library cannot be loaded (see lastError()).
    static void* load(const QString& path);
    static void release(void* handle);
    // The address of an exported symbol, or null.
    static void* symbol(void* handle, const char* name);
    // Why the last load or look-up failed.
    static QString lastError();
};

} // namespace kestu::shell
