/*
 * Holds an exclusive flock on a folder, backed by a process-wide set of the folders already
 * claimed here. The constructor opens the folder, enters its key in the set, then polls for the
 * flock; release() undoes both, from the destructor or before a failed wait throws. Threads share
 * the set under heldMutex, which is free again during the wait.
 */
#include "FolderLock.h"
#include "SystemError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestu::system {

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

FolderLock::FolderLock(const QString& folder, int waitMs, const std::function<void()>& waiting) {
    m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_fd < 0)
        refuseLock(folder, systemError());
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        // The text is taken before close(), which may change errno.
        const QString why = systemError();
        ::close(m_fd);
        refuseLock(folder, why);
    }
    // Device and inode identify the folder itself, so two spellings of its path give the same key.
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
    // Without waiting first, so that a wait is told; then a try every 50 ms until the bound.
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    for (;;) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            const QString why = systemError();
            // A constructor that throws runs no destructor, so the descriptor and the key are
            // given back here.
            release();
            refuseLock(folder, why);
        }
        if (!told && waiting)
            waiting();
        told = true;
        if (waitMs >= 0 && waited.elapsed() >= waitMs) {
            release();
            // One decimal unless the bound is whole seconds: 2000 gives 2, 1500 gives 1.5.
            refuseLock(folder, QStringLiteral("another run of this user has been writing there for over %1 s")
                                   .arg(waitMs / 1000.0, 0, 'f', waitMs % 1000 == 0 ? 0 : 1));
        }
        ::usleep(50 * 1000);
    }
}

FolderLock::~FolderLock() {
    release();
}

// Closes before dropping the key, so a thread that can claim the folder finds this descriptor
// already closed.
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

} // namespace kestu::system
