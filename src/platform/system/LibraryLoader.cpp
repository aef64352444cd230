#include "LibraryLoader.h"

#include "TrustedFile.h"

#include <QFile>
#include <QHash>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace kestu::system {

namespace {

thread_local QString lastLoaderError;

// A library is loaded through its open descriptor (/proc/self/fd/N), so the loader maps the very
// file the check passed. The loader remembers every name an object was loaded by for as long as
// the object stays loaded (the library's own, and each later name that turned out to be the same
// file), and answers a later load by that name with that object, without opening anything. So a
// descriptor whose name may still be remembered is never closed, or another file opened under
// the same number would be answered with the old library: it is kept here, per file, and used
// again for the next load of that file.
using FileId = std::pair<dev_t, ino_t>;

// What one load holds: the handles the loader gave (the library's last), and, for each file, the
// name it was loaded by and the descriptor behind it when this load opened that name itself.
struct Load {
    std::vector<void*> handles;
    std::vector<QByteArray> names;
    std::vector<OpenedFile> files;
};

// Never destroyed: libraries are released from other objects' destructors at the process's exit
// (a database connection lets its extension go), in no order relative to these.
std::mutex& loaderMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
QHash<void*, QList<Load*>>& loads() {
    static auto* all = new QHash<void*, QList<Load*>>;
    return *all;
}
// Descriptors kept because the loader may still know an object by their names.
std::map<FileId, OpenedFile>& keptNames() {
    static auto* kept = new std::map<FileId, OpenedFile>;
    return *kept;
}

std::optional<FileId> idOf(const OpenedFile& file) {
    struct stat info {};
    if (::fstat(file.descriptor(), &info) != 0)
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

// After the last handle of this load is gone: a descriptor whose file the loader still holds is
// kept with its name; one whose file it let go can no longer be a name it knows, and closes.
void letGo(Load& load) {
    for (auto handle = load.handles.rbegin(); handle != load.handles.rend(); ++handle)
        ::dlclose(*handle);
    load.handles.clear();
    for (OpenedFile& file : load.files) {
        if (!file.isOpen())
            continue;
        const QByteArray name = QFile::encodeName(file.descriptorPath());
        void* held = ::dlopen(name.constData(), RTLD_NOLOAD | RTLD_LAZY);
        const std::optional<FileId> id = idOf(file);
        if (!held)
            continue; // closes with the load
        ::dlclose(held);
        if (id && !keptNames().contains(*id))
            keptNames().emplace(*id, std::move(file));
        else
            file.release(); // a second name of a file already kept: never reused
    }
    load.files.clear();
}

} // namespace

void* LibraryLoader::load(const QString& path) {
    QString why;
    std::vector<OpenedFile> files = openTrustedLibrary(path, &why);
    if (files.empty()) {
        lastLoaderError = QStringLiteral("%1 refused: %2").arg(path, why);
        return nullptr;
    }
    const std::lock_guard lock(loaderMutex());
    auto owned = std::make_unique<Load>();
    for (OpenedFile& file : files) {
        // The descriptor of a file loaded before names the same file (it is the same inode, just
        // checked again through this one).
        const std::optional<FileId> id = idOf(file);
        const auto kept = id ? keptNames().find(*id) : keptNames().end();
        const QByteArray name = QFile::encodeName(kept != keptNames().end() ? kept->second.descriptorPath()
                                                                            : file.descriptorPath());
        void* handle = ::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
        const QString shown = file.path();
        if (kept == keptNames().end())
            owned->files.push_back(std::move(file));
        if (!handle) {
            const char* error = ::dlerror();
            lastLoaderError = error ? QString::fromLocal8Bit(error).replace(QFile::decodeName(name), shown)
                                    : QStringLiteral("cannot load %1").arg(shown);
            letGo(*owned);
            return nullptr;
        }
        owned->handles.push_back(handle);
        owned->names.push_back(name);
    }
    void* handle = owned->handles.back();
    loads()[handle].append(owned.release());
    return handle;
}

void LibraryLoader::release(void* handle) {
    if (!handle)
        return;
    const std::lock_guard lock(loaderMutex());
    const auto it = loads().find(handle);
    if (it == loads().end())
        return;
    Load* load = it->takeLast();
    if (it->isEmpty())
        loads().erase(it);
    letGo(*load);
    delete load;
}

QString LibraryLoader::loadedName(void* handle) {
    const std::lock_guard lock(loaderMutex());
    const auto it = loads().constFind(handle);
    return it == loads().cend() ? QString() : QFile::decodeName(it->last()->names.back());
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
