#include "AtomicFile.h"
#include "SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestu::system {

AtomicFile::AtomicFile(const QString& path)
    : m_path(path) {}

AtomicFile::~AtomicFile() {
    cancel();
}

bool AtomicFile::open(OpenMode mode) {
    if ((mode & ReadOnly) || !(mode & WriteOnly) || m_fd >= 0) {
        setErrorString(QStringLiteral("a new file is written only"));
        return false;
    }
    // Only a regular file (or a link, which is replaced) gives way to the new one: a device, a
    // FIFO, a socket or a folder at that name is refused, never written to and never replaced.
    struct stat existing {};
    if (::lstat(QFile::encodeName(m_path).constData(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
        !S_ISLNK(existing.st_mode)) {
        setErrorString(QStringLiteral("not a regular file; refusing to replace it"));
        return false;
    }
    const QFileInfo target(m_path);
    const QString stem = target.dir().filePath(u'.' + target.fileName() + u'.');
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temporary = stem + QString::number(QRandomGenerator::system()->generate64(), 36);
        m_fd = ::open(QFile::encodeName(m_temporary).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        setErrorString(systemError());
        m_temporary.clear();
        return false;
    }
    // A file replaced keeps its permissions, as an edited file would, except that nobody else may
    // write to it any more.
    struct stat previous {};
    if (m_mode >= 0) {
        if (::fchmod(m_fd, mode_t(m_mode)) != 0) {
            setErrorString(systemError());
            cancel();
            return false;
        }
    } else if (::lstat(QFile::encodeName(m_path).constData(), &previous) == 0 && S_ISREG(previous.st_mode)) {
        ::fchmod(m_fd, previous.st_mode & 0755);
    }
    m_failed = false;
    return QIODevice::open(WriteOnly | Unbuffered);
}

qint64 AtomicFile::readData(char*, qint64) {
    return -1;
}

qint64 AtomicFile::writeData(const char* data, qint64 size) {
    if (m_fd < 0 || m_failed)
        return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t written = ::write(m_fd, data + done, size_t(size - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            failWith(written < 0 ? errno : ENOSPC);
            return -1;
        }
        done += written;
    }
    return done;
}

void AtomicFile::failWith(int error) {
    if (!m_failed)
        setErrorString(QString::fromLocal8Bit(std::strerror(error)));
    m_failed = true;
}

bool AtomicFile::finish() {
    if (m_finished)
        return true;
    if (m_fd < 0) {
        if (!m_failed)
            setErrorString(QStringLiteral("not open"));
        return false;
    }
    if (!m_failed && ::fsync(m_fd) != 0 && errno != EINVAL)
        failWith(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        failWith(errno);
    QIODevice::close();
    if (m_failed) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
        return false;
    }
    m_finished = true;
    return true;
}

bool AtomicFile::commit() {
    if (!finish())
        return false;
    m_finished = false;
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_path).constData()) != 0) {
        failWith(errno);
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
        return false;
    }
    m_temporary.clear();
    return true;
}

void AtomicFile::cancel() {
    m_finished = false;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
    if (isOpen())
        QIODevice::close();
}

void writeFileAtomically(const QString& path, const QByteArray& bytes, int mode) {
    AtomicFile file(path);
    if (mode >= 0)
        file.setPermissions(unsigned(mode));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

namespace {

// A second name for the file at path, beside it, that keeps its content whatever happens to the
// name; empty when there is no regular file there. Throws when one cannot be made.
QString linkPrevious(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat existing {};
    if (::lstat(name.constData(), &existing) != 0 || !S_ISREG(existing.st_mode))
        return {};
    const QFileInfo target(path);
    const QString stem = target.dir().filePath(u'.' + target.fileName() + u'.');
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString previous = stem + QString::number(QRandomGenerator::system()->generate64(), 36);
        if (::link(name.constData(), QFile::encodeName(previous).constData()) == 0)
            return previous;
        if (errno != EEXIST)
            break;
    }
    throw std::runtime_error(QStringLiteral("Cannot write %1: cannot keep the previous file: %2")
                                 .arg(path, systemError())
                                 .toStdString());
}

} // namespace

void writeFilesAtomically(const QList<std::pair<QString, QByteArray>>& files) {
    std::vector<std::unique_ptr<AtomicFile>> written;
    for (const auto& [path, bytes] : files) {
        auto file = std::make_unique<AtomicFile>(path);
        if (!file->open(QIODevice::WriteOnly) || file->write(bytes) != bytes.size() || !file->finish())
            throw std::runtime_error(
                QStringLiteral("Cannot write %1: %2").arg(path, file->errorString()).toStdString());
        written.push_back(std::move(file));
    }
    // Every file is complete: now each takes its name, the previous one kept under a second name
    // until all have, so that a rename failing half-way can undo the ones before it.
    QList<std::pair<QString, QString>> placed; // the name, and its previous file's second name
    const auto undo = [&placed] {
        for (auto it = placed.crbegin(); it != placed.crend(); ++it) {
            const QByteArray name = QFile::encodeName(it->first);
            if (it->second.isEmpty())
                ::unlink(name.constData());
            else
                ::rename(QFile::encodeName(it->second).constData(), name.constData());
        }
    };
    for (auto& file : written) {
        QString previous;
        try {
            previous = linkPrevious(file->fileName());
        } catch (...) {
            undo();
            throw;
        }
        if (!file->commit()) {
            const QString why = file->errorString();
            if (!previous.isEmpty())
                ::unlink(QFile::encodeName(previous).constData());
            undo();
            throw std::runtime_error(
                QStringLiteral("Cannot write %1: %2").arg(file->fileName(), why).toStdString());
        }
        placed.append({file->fileName(), previous});
    }
    for (const auto& [name, previous] : placed)
        if (!previous.isEmpty())
            ::unlink(QFile::encodeName(previous).constData());
}

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(
            QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return bytes;
}

} // namespace kestu::system
