#include "UserTempFolder.h"
#include "SystemError.h"

#include "TrustedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kestu::system {

namespace {

[[noreturn]] void refuseFolder(const QString& path, const QString& why) {
    throw std::runtime_error(QStringLiteral("Temporary folder %1 refused: %2").arg(path, why).toStdString());
}

// Removes everything in the folder; links are removed, never followed.
void empty(const QString& path) {
    QDir folder(path);
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                                 : folder.remove(entry.fileName());
        if (!removed)
            refuseFolder(
                path,
                QStringLiteral("%1 was left by another user and cannot be removed").arg(entry.fileName()));
    }
}

// Creates the folder (0700) or checks the one there: a directory, not a link, the user's own, and
// closed to others (emptied if it was open for them to write in).
void makePrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        refuseFolder(path, systemError());
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        refuseFolder(path, systemError());
    if (!S_ISDIR(info.st_mode))
        refuseFolder(path, QStringLiteral("not a directory"));
    if (info.st_uid != ::geteuid())
        refuseFolder(path, QStringLiteral("owned by another user"));
    if ((info.st_mode & 077) == 0)
        return;
    // Closed first, so that nobody can add anything while it is emptied.
    if (::chmod(native.constData(), 0700) != 0)
        refuseFolder(path, systemError());
    if ((info.st_mode & 022) != 0)
        empty(path);
}

// A base folder that is the user's alone, and every folder above it safe from others; its
// resolved path, or empty with the reason.
QString privateBase(const QString& path, QString* why) {
    if (path.isEmpty() || QDir::isRelativePath(path)) {
        *why = path.isEmpty() ? QStringLiteral("not set")
                              : QStringLiteral("%1 is not an absolute path").arg(path);
        return {};
    }
    const QString base = trustedFolder(path, why);
    if (base.isEmpty())
        return {};
    struct stat info {};
    if (::stat(QFile::encodeName(base).constData(), &info) != 0 || info.st_uid != ::geteuid() ||
        (info.st_mode & 022) != 0) {
        *why = QStringLiteral("%1 is not this user's alone").arg(base);
        return {};
    }
    return base;
}

// The user's cache folder, made (0700) when missing.
QString cacheFolder() {
    const QString configured = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!configured.isEmpty() && !QDir::isRelativePath(configured))
        return QDir::cleanPath(configured);
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || QDir::isRelativePath(home))
        return {};
    const QString cache = QDir(home).filePath(QStringLiteral(".cache"));
    ::mkdir(QFile::encodeName(cache).constData(), 0700);
    return cache;
}

} // namespace

QString userTempFolder(const QString& programName) {
    // Anything else would make the base folder itself, or one outside it, the private folder.
    if (programName.isEmpty() || programName == u'.' || programName == QStringLiteral("..") ||
        programName.contains(u'/'))
        throw std::invalid_argument(
            QStringLiteral("\"%1\" cannot name a temporary folder").arg(programName).toStdString());
    QString runtimeWhy, cacheWhy;
    QString base = privateBase(qEnvironmentVariable("XDG_RUNTIME_DIR"), &runtimeWhy);
    if (base.isEmpty())
        base = privateBase(cacheFolder(), &cacheWhy);
    if (base.isEmpty())
        throw std::runtime_error(
            QStringLiteral("No private temporary folder: XDG_RUNTIME_DIR: %1; cache folder "
                           "(XDG_CACHE_HOME or HOME/.cache): %2")
                .arg(runtimeWhy, cacheWhy)
                .toStdString());
    const QString folder = QDir(base).filePath(programName);
    makePrivateFolder(folder);
    return folder + u'/';
}

} // namespace kestu::system
