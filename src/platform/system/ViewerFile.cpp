/*
 * Gives a viewer a private file name for a document, and later sweeps out the names that have
 * aged. Both public functions get a descriptor for the subfolder from openViewerFolder() and then
 * name files relative to it, so a folder swapped under the same path cannot redirect them.
 * handOverToViewer() tries a hard link first and falls back to copyToNewFile(), drawing a new
 * random name whenever one is taken. A linked file shares its data with the source, so the source
 * has to be replaced later, not rewritten in place.
 */
#include "ViewerFile.h"

#include "SystemError.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kestu::system {

namespace {

// The subfolder of the documents handed to the viewer, opened without following a link (and made,
// 0700, when missing and make is true): a folder of this user's. -1 with *why when there is none or
// it is not such a folder.
int openViewerFolder(const QString& folder, const QString& subfolder, bool make, QString* why) {
    const int parent =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (parent < 0) {
        *why = system::systemError();
        return -1;
    }
    const QByteArray name = QFile::encodeName(subfolder);
    int fd = -1;
    // EEXIST is no failure: the folder may be left from an earlier run, and openat() then refuses
    // a link or a plain file of that name. The reason is taken before close(parent), which could
    // change errno.
    if (make && ::mkdirat(parent, name.constData(), 0700) != 0 && errno != EEXIST)
        *why = system::systemError();
    else if ((fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) < 0)
        *why = system::systemError();
    ::close(parent);
    struct stat info {};
    // Asked of the open descriptor, so the owner checked is that of the very folder returned.
    if (fd >= 0 && (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid())) {
        *why = QStringLiteral("not this user's folder");
        ::close(fd);
        fd = -1;
    }
    return fd;
}

} // namespace

void removeOldViewerFiles(const QString& folder, const QString& subfolder, const QByteArray& namePrefix,
                          const QByteArray& nameSuffix, qint64 lifeSeconds) {
    QString why;
    const int fd = openViewerFolder(folder, subfolder, false, &why);
    if (fd < 0)
        return;
    // From here the stream owns fd: closedir() closes it, and it stays usable for fstatat() and
    // unlinkat() until then. Only when fdopendir() fails must it be closed by hand.
    DIR* entries = ::fdopendir(fd);
    if (!entries) {
        ::close(fd);
        return;
    }
    // With lifeSeconds 3600 at time 10000 the bound is 6400: a file written at 6399 goes, one
    // written at 6400 stays.
    const std::time_t bound = std::time(nullptr) - lifeSeconds;
    // Names are gathered first and removed after the walk, so the folder does not change under
    // readdir().
    QList<QByteArray> old;
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        struct stat info {};
        // A link is judged by its own age, not its target's, and an entry that vanished meanwhile
        // is skipped.
        if (name.startsWith(namePrefix) && name.endsWith(nameSuffix) &&
            ::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(info.st_mode) &&
            info.st_mtime < bound)
            old.append(name);
    }
    for (const QByteArray& name : old)
        ::unlinkat(fd, name.constData(), 0);
    ::closedir(entries);
}

namespace {

// Copies the regular file source to a new file name in the folder dir, made exclusively and never
// through a link. False with *why when it cannot (nothing is left then), or with *taken when the
// name is there already.
bool copyToNewFile(const QByteArray& source, int dir, const QByteArray& name, QString* why, bool* taken) {
    const int in = ::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        *why = system::systemError();
        return false;
    }
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        *why = QStringLiteral("not a regular file");
        ::close(in);
        return false;
    }
    const int out =
        ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // O_EXCL makes an existing name fail with EEXIST, which tells the caller to try another name;
    // errno is read before close() can change it.
    if (out < 0) {
        *taken = errno == EEXIST;
        *why = system::systemError();
        ::close(in);
        return false;
    }
    int error = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        // A write may take only part of the buffer: if 4096 of 65536 bytes go out, the next round
        // writes the remaining 61440 from offset 4096.
        for (ssize_t done = 0; done < got && error == 0;) {
            const ssize_t written = ::write(out, buffer + done, size_t(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            // A write of zero bytes counts as a full disk; otherwise the loop would never end.
            if (written <= 0)
                error = written < 0 ? errno : ENOSPC;
            else
                done += written;
        }
        if (error != 0)
            break;
    }
    // Closing can report a write error that was held back until now; an earlier error is kept,
    // being the first cause.
    if (::close(out) != 0 && error == 0 && errno != EINTR)
        error = errno;
    ::close(in);
    if (error == 0)
        return true;
    // Closing the files may have changed errno, so the saved error is put back before its text is
    // made.
    errno = error;
    *why = system::systemError();
    ::unlinkat(dir, name.constData(), 0);
    return false;
}

} // namespace

QString handOverToViewer(const QString& folder, const QString& subfolder, const QString& source,
                         const QByteArray& namePrefix, const QByteArray& nameSuffix) {
    // Joined without a separator, so folder must end with a slash, as the path from
    // userTempFolder() does.
    const QString viewerFolder = folder + subfolder;
    QString why;
    const int dir = openViewerFolder(folder, subfolder, true, &why);
    if (dir < 0)
        throw std::runtime_error(QStringLiteral("Cannot hand the document to the viewer in %1: %2")
                                     .arg(viewerFolder, why)
                                     .toStdString());
    const QByteArray from = QFile::encodeName(source);
    QByteArray name;
    bool placed = false;
    for (int attempt = 0; attempt < 100 && !placed; ++attempt) {
        // In base 36 the number takes at most 13 characters, digits and lower-case letters: 1295
        // gives "zz".
        name = namePrefix + QByteArray::number(QRandomGenerator::system()->generate64(), 36) + nameSuffix;
        if (::linkat(AT_FDCWD, from.constData(), dir, name.constData(), 0) == 0) {
            // Made without following a link at the source: what it names must be the document.
            struct stat info {};
            if (::fstatat(dir, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
                placed = true;
                break;
            }
            ::unlinkat(dir, name.constData(), 0);
            why = QStringLiteral("%1 is not a regular file").arg(source);
            break;
        }
        if (errno == EEXIST)
            continue;
        // Any other link failure, such as a source on another file system, leads to a copy. Only a
        // taken name is worth another round; a different copying error would come back under every
        // name.
        bool taken = false;
        placed = copyToNewFile(from, dir, name, &why, &taken);
        if (!placed && !taken)
            break;
    }
    ::close(dir);
    const QString path = viewerFolder + u'/' + QFile::decodeName(name);
    if (!placed)
        throw std::runtime_error(
            QStringLiteral("Cannot hand the document to the viewer as %1: %2").arg(path, why).toStdString());
    return path;
}

} // namespace kestu::system
