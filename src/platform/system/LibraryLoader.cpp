#include "LibraryLoader.h"

#include "TrustedFile.h"

#include <QFile>
#include <QHash>
#include <dlfcn.h>
#include <map>
#include <optional>
#include <pthread.h>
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

// The bookkeeping: the loads held, and the descriptors kept for their names (open for the
// process's life). Made on the first load and freed when this code goes: each library that links
// it has a copy, and one unloaded must leave nothing behind. A release that comes after that (from
// another object's destructor at the process's exit) only lets the library go.
struct Registry {
    QHash<void*, QList<Load*>> loads;
    std::map<FileId, int> kept;
};
pthread_mutex_t registryMutex = PTHREAD_MUTEX_INITIALIZER; // nothing to destroy
Registry* theRegistry = nullptr;
bool registryGone = false;

struct RegistryOwner {
    ~RegistryOwner() {
        pthread_mutex_lock(&registryMutex);
        for (const QList<Load*>& held : std::as_const(theRegistry->loads))
            for (Load* load : held) {
                for (OpenedFile& file : load->files)
                    file.release(); // its name may still be known
                delete load;
            }
        delete theRegistry;
        theRegistry = nullptr;
        registryGone = true;
        pthread_mutex_unlock(&registryMutex);
    }
};

// The registry, under the lock; null once this code is going.
Registry* lockedRegistry() {
    if (!theRegistry && !registryGone) {
        theRegistry = new Registry;
        static RegistryOwner owner;
    }
    return theRegistry;
}

class Locked {
public:
    Locked() { pthread_mutex_lock(&registryMutex); }
    ~Locked() { pthread_mutex_unlock(&registryMutex); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

QByteArray descriptorName(int descriptor) {
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(descriptor);
}

std::optional<FileId> idOf(const OpenedFile& file) {
    struct stat info {};
    if (::fstat(file.descriptor(), &info) != 0)
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

// After the last handle of this load is gone: a descriptor whose file the loader still holds is
// kept with its name; one whose file it let go can no longer be a name it knows, and closes.
void letGo(Registry& registry, Load& load) {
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
        const int descriptor = file.release(); // never closed: its name may be known
        if (id && !registry.kept.contains(*id))
            registry.kept.emplace(*id, descriptor);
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
    const Locked lock;
    Registry* registry = lockedRegistry();
    if (!registry) {
        lastLoaderError = QStringLiteral("%1 refused: the program is ending").arg(path);
        return nullptr;
    }
    auto owned = std::make_unique<Load>();
    for (OpenedFile& file : files) {
        // A descriptor kept for a file loaded before names the same file (the same inode, just
        // checked again through this one).
        const std::optional<FileId> id = idOf(file);
        const auto kept = id ? registry->kept.find(*id) : registry->kept.end();
        const QByteArray name =
            kept != registry->kept.end() ? descriptorName(kept->second) : descriptorName(file.descriptor());
        void* handle = ::dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL);
        const QString shown = file.path();
        if (kept == registry->kept.end())
            owned->files.push_back(std::move(file));
        if (!handle) {
            const char* error = ::dlerror();
            lastLoaderError = error ? QString::fromLocal8Bit(error).replace(QFile::decodeName(name), shown)
                                    : QStringLiteral("cannot load %1").arg(shown);
            letGo(*registry, *owned);
            return nullptr;
        }
        owned->handles.push_back(handle);
        owned->names.push_back(name);
    }
    void* handle = owned->handles.back();
    registry->loads[handle].append(owned.release());
    return handle;
}

void LibraryLoader::release(void* handle) {
    if (!handle)
        return;
    const Locked lock;
    Registry* registry = lockedRegistry();
    if (!registry) {
        ::dlclose(handle); // the program is ending: its bookkeeping is gone
        return;
    }
    const auto it = registry->loads.find(handle);
    if (it == registry->loads.end())
        return;
    Load* load = it->takeLast();
    if (it->isEmpty())
        registry->loads.erase(it);
    letGo(*registry, *load);
    delete load;
}

QString LibraryLoader::loadedName(void* handle) {
    const Locked lock;
    const Registry* registry = lockedRegistry();
    if (!registry)
        return {};
    const auto it = registry->loads.constFind(handle);
    return it == registry->loads.cend() ? QString() : QFile::decodeName(it->last()->names.back());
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
