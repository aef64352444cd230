/*
 * Holds an exclusive lock on a folder for the life of an object. A set of keys shared by the whole
 * process refuses a second lock from the same program at once, whereas flock() waits for a lock
 * held by another process. release() gives up both.
 */
#include "FolderLock.h"
#include "SystemError.h"

#include <QFile>
#include <QMutex>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestu::shell {

namespace {

QMutex heldMutex;
QSet<QString>& held() {
    static QSet<QString> folders;
    return folders;
}

[[noreturn]] void refuseLock(const QString& folder, const QString& why) {
    throw std::runtime_error(QStringLiteral("Cannot lock %1: %2").arg(folder, why).toStdString());
}

} // namespace

FolderLock::FolderLock(const QString& folder) {
    m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0)
        refuseLock(folder, systemError());
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        // The error text is taken before close(), which may change errno.
        const QString why = systemError();
        ::close(m_fd);
        refuseLock(folder, why);
    }
    // Device and inode identify the folder itself, so different paths to it give the same key.
    const QString key = QStringLiteral("%1:%2").arg(info.st_dev).arg(info.st_ino);
    {
        const QMutexLocker locker(&heldMutex);
        if (held().contains(key)) {
            ::close(m_fd);
            refuseLock(folder, QStringLiteral("a run of this program is already writing there"));
        }
        held().insert(key);
    }
    m_key = key;
    int locked = 0;
    do {
        locked = ::flock(m_fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const QString why = systemError();
        // The destructor does not run when a constructor throws, so descriptor and key are given
        // back here.
        release();
        refuseLock(folder, why);
    }
}

FolderLock::~FolderLock() {
    release();
}

void FolderLock::release() {
    if (m_fd >= 0) {
        ::close(m_fd); // releases the lock
        m_fd = -1;
    }
    if (!m_key.isEmpty()) {
        const QMutexLocker locker(&heldMutex);
        held().remove(m_key);
        m_key.clear();
    }
}

} // namespace kestu::shell
