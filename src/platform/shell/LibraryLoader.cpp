/*
 * Wraps the system's dynamic loader and keeps the text of the last failure for each thread; a
 * later success leaves that text in place.
 */
#include "LibraryLoader.h"

#include <QFile>
#include <dlfcn.h>

namespace kestu::shell {

namespace {
thread_local QString lastLoaderError;
} // namespace

void* LibraryLoader::load(const QString& path) {
    // RTLD_NOW makes a library with unresolved functions fail here rather than at a later call.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        lastLoaderError = why ? QString::fromLocal8Bit(why) : QStringLiteral("cannot load %1").arg(path);
    }
    return handle;
}

void LibraryLoader::release(void* handle) {
    if (handle)
        ::dlclose(handle);
}

// An older error is cleared first, so the text read after a failure belongs to this look-up.
void* LibraryLoader::symbol(void* handle, const char* name) {
    ::dlerror();
    void* address = handle ? ::dlsym(handle, name) : nullptr;
    if (!address) {
        const char* why = ::dlerror();
        lastLoaderError =
            why ? QString::fromLocal8Bit(why) : QStringLiteral("no symbol %1").arg(QLatin1StringView(name));
    }
    return address;
}

QString LibraryLoader::lastError() {
    return lastLoaderError;
}

} // namespace kestu::shell
