#include "Folders.h"
#include "SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kestu::system {

QString hostExecutableDir() {
    // /proc/self/exe names the host program even before a Qt application exists.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe.symLinkTarget()).absolutePath();
}

QString moduleFile(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !map)
        return {};
    // The program's own entry has no name; its file is the process's executable.
    const QString name =
        (map->l_name && *map->l_name) ? QFile::decodeName(map->l_name) : QStringLiteral("/proc/self/exe");
    return QFileInfo(name).canonicalFilePath();
}

void createFolders(const QString& path, unsigned mode) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    for (QString folder = absolute; !QFileInfo::exists(folder); folder = QFileInfo(folder).path()) {
        missing.prepend(folder);
        if (folder == QLatin1String("/"))
            break;
    }
    for (const QString& folder : missing) {
        const QByteArray name = QFile::encodeName(folder);
        // Named as asked for: the folder wanted, whichever folder on the way failed.
        const auto failed = [&path] {
            return std::runtime_error(
                QStringLiteral("Cannot create the folder %1: %2").arg(path, systemError()).toStdString());
        };
        if (::mkdir(name.constData(), mode_t(mode)) != 0) {
            if (errno == EEXIST)
                continue; // made meanwhile by somebody else: theirs, as it is
            throw failed();
        }
        // mkdir applied the umask; the bits are set on the folder just made, never through a link.
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            throw failed();
        const bool set = ::fchmod(fd, mode_t(mode)) == 0;
        const int error = errno;
        ::close(fd);
        errno = error;
        if (!set)
            throw failed();
    }
}

} // namespace kestu::system
