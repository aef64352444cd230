#include "UserTempFolder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kestu::shell {

namespace {

[[noreturn]] void refuse(const QString& path, const char* why) {
    throw std::runtime_error(
        QStringLiteral("Temporary folder %1 refused: %2").arg(path, QString::fromUtf8(why)).toStdString());
}

// Creates the folder (0700) or checks the one there: a directory, not a link, the user's own.
void makePrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        refuse(path, std::strerror(errno));
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        refuse(path, std::strerror(errno));
    if (!S_ISDIR(info.st_mode))
        refuse(path, "not a directory");
    if (info.st_uid != ::geteuid())
        refuse(path, "owned by another user");
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        refuse(path, std::strerror(errno));
}

// A base folder that only its owner can write (the runtime folder is, by definition).
bool usableRuntimeFolder(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 &&
           S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 022) == 0;
}

} // namespace

QString userTempFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder =
        usableRuntimeFolder(runtime)
            ? QDir(runtime).filePath(QStringLiteral("kestu-antemortem"))
            : QDir(QDir::tempPath()).filePath(QStringLiteral("kestu-antemortem-%1").arg(::geteuid()));
    makePrivateFolder(folder);
    return folder + u'/';
}

} // namespace kestu::shell
