/*
 * Makes an empty file for a new database, with the folders missing on its path, and takes back
 * what it made unless it is marked as kept. The constructor walks the path one folder at a time
 * through descriptors, refusing links, then creates the file in the last folder. The descriptors
 * stay open for the object's life because removeMade deletes relative to them; both the failing
 * constructor and the destructor therefore remove first and close afterwards.
 */
#include "NewDatabaseFile.h"

#include "platform/system/SystemError.h"

#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kestu::host {

namespace {

// The files SQLite keeps beside a database: its rollback journal, its write-ahead log and the
// log's index.
const char* const kSideSuffixes[] = {"-journal", "-wal", "-shm"};

[[noreturn]] void refuse(const QString& path, const QString& why) {
    throw std::runtime_error(QStringLiteral("cannot create %1: %2").arg(path, why).toStdString());
}

// An error other than ENOENT counts as present, so a name that cannot be examined blocks the
// creation. A dangling link counts too, since links are not followed.
bool exists(int folder, const QByteArray& name) {
    struct stat info {};
    return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

} // namespace

NewDatabaseFile::NewDatabaseFile(const QString& path)
    : m_path(path) {
    const QByteArray encoded = QFile::encodeName(path);
    QList<QByteArray> parts = encoded.split('/');
    m_name = parts.takeLast();
    // A path ending in a slash gives an empty last part: "data/" splits into "data" and "".
    if (m_name.isEmpty() || m_name == "." || m_name == "..")
        refuse(path, QStringLiteral("the name is of a folder, not of a file"));
    try {
        int folder = ::open(encoded.startsWith('/') ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            refuse(path, system::systemError());
        m_descriptors.push_back(folder);
        QByteArray walked = encoded.startsWith('/') ? QByteArray("/") : QByteArray();
        for (const QByteArray& part : parts) {
            // Leading and doubled slashes give empty parts: "/srv//x.db" walks only srv.
            if (part.isEmpty() || part == ".")
                continue;
            walked += part;
            int next = ::openat(folder, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0 && errno == ENOENT) {
                if (::mkdirat(folder, part.constData(), 0777) != 0)
                    refuse(path, QStringLiteral("cannot make the folder %1: %2")
                                     .arg(QFile::decodeName(walked), system::systemError()));
                // Recorded only after mkdirat succeeded, so a folder that was already there is
                // never removed.
                m_madeFolders.push_back({folder, part});
                // Opened with the same flags as before, so a link found in the new folder's place
                // is refused as well.
                next = ::openat(folder, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
            if (next < 0 && (errno == ELOOP || errno == ENOTDIR)) {
                struct stat info {};
                // A link can fail the open with either error code, so the entry itself is looked
                // at to choose the message.
                const bool link = ::fstatat(folder, part.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                                  S_ISLNK(info.st_mode);
                refuse(path, link ? QStringLiteral("%1 is a link; a host database is made only on a path "
                                                   "without links")
                                        .arg(QFile::decodeName(walked))
                                  : QStringLiteral("%1 is not a folder").arg(QFile::decodeName(walked)));
            }
            if (next < 0)
                refuse(path, QStringLiteral("cannot open the folder %1: %2")
                                 .arg(QFile::decodeName(walked), system::systemError()));
            m_descriptors.push_back(next);
            folder = next;
            walked += '/';
        }
        m_folder = folder;
        const auto alreadyThere = [&path] {
            return std::runtime_error(
                QStringLiteral("%1 already exists; refusing to overwrite a host database")
                    .arg(path)
                    .toStdString());
        };
        if (exists(m_folder, m_name))
            throw alreadyThere();
        // Checked before the file is made, so that what a failure removes was never anybody else's.
        for (const char* suffix : kSideSuffixes)
            if (exists(m_folder, m_name + suffix))
                refuse(path, QStringLiteral("%1%2 is already there, left by another database")
                                 .arg(path, QLatin1String(suffix)));

        // O_EXCL makes the check and the creation one step: a file that appeared since the check
        // above gives EEXIST and is left untouched.
        const int fd = ::openat(m_folder, m_name.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            throw alreadyThere();
        if (fd < 0)
            refuse(path, system::systemError());
        struct stat made {};
        // errno is saved here because close may change it.
        const int known = ::fstat(fd, &made) == 0 ? 0 : errno;
        ::close(fd);
        // m_made is still false, so removeMade would leave this file behind; it is deleted here
        // instead.
        if (known != 0) {
            ::unlinkat(m_folder, m_name.constData(), 0);
            refuse(path, QString::fromLocal8Bit(std::strerror(known)));
        }
        m_made = true;
        m_device = made.st_dev;
        m_inode = made.st_ino;
    } catch (...) {
        // A constructor that throws gets no destructor call for its object, so the clean-up is
        // done here.
        removeMade();
        for (const int fd : m_descriptors)
            ::close(fd);
        throw;
    }
}

NewDatabaseFile::~NewDatabaseFile() {
    if (!m_kept)
        removeMade();
    for (const int fd : m_descriptors)
        ::close(fd);
}

void NewDatabaseFile::removeMade() {
    if (m_made) {
        // SQLite made its side files in this run: none was there when the file was made.
        for (const char* suffix : kSideSuffixes) {
            const QByteArray side = m_name + suffix;
            struct stat info {};
            if (::fstatat(m_folder, side.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(info.st_mode))
                ::unlinkat(m_folder, side.constData(), 0);
        }
        // Device and inode must match those taken at creation, so another file since put under
        // this name stays.
        struct stat info {};
        if (::fstatat(m_folder, m_name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_dev == m_device && info.st_ino == m_inode)
            ::unlinkat(m_folder, m_name.constData(), 0);
        m_made = false;
    }
    // The folders made on the way, deepest first; one that holds anything else stays.
    for (auto it = m_madeFolders.rbegin(); it != m_madeFolders.rend(); ++it)
        ::unlinkat(it->parent, it->name.constData(), AT_REMOVEDIR);
    m_madeFolders.clear();
}

} // namespace kestu::host
