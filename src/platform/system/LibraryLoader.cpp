#include "LibraryLoader.h"

#include "TrustedFile.h"

#include <QFile>
#include <dlfcn.h>

namespace kestu::system {

namespace {
thread_local QString lastLoaderError;
} // namespace

void* LibraryLoader::load(const QString& path) {
    QString why;
    const QString trusted = trustedLibrary(path, &why);
    if (trusted.isEmpty()) {
        lastLoaderError = QStringLiteral("%1 refused: %2").arg(path, why);
        return nullptr;
    }
    void* handle = ::dlopen(QFile::encodeName(trusted).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        lastLoaderError = error ? QString::fromLocal8Bit(error) : QStringLiteral("cannot load %1").arg(path);
    }
    return handle;
}

void LibraryLoader::release(void* handle) {
    if (handle)
        ::dlclose(handle);
}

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

} // namespace kestu::system
