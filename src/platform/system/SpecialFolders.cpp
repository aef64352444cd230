/*
 * Maps folder numbers to Linux paths, some fixed and some from QStandardPaths; specialFolder()
 * hands the shared-data and system folders to their own functions, and nothing is created on the
 * way.
 */
#include "SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <unistd.h>

namespace kestu::system {

namespace {

QString standard(QStandardPaths::StandardLocation location) {
    return QStandardPaths::writableLocation(location);
}

} // namespace

QString commonAppDataFolder() {
    const QString configured = qEnvironmentVariable("KESTU_COMMON_APPDATA");
    // A variable that is set but empty counts as unset.
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    const QString machine = QStringLiteral("/var/lib");
    // access() also fails when the folder is missing, which leads to the user's own folder too.
    if (::access(QFile::encodeName(machine).constData(), W_OK) == 0)
        return machine;
    return standard(QStandardPaths::GenericDataLocation);
}

QString systemFolder() {
    return QStringLiteral("/usr/bin");
}

QString specialFolder(int number) {
    switch (number) {
    case FolderDesktop:
        return standard(QStandardPaths::DesktopLocation);
    case FolderPersonal:
        return standard(QStandardPaths::DocumentsLocation);
    // Settings and local data part here: by default ~/.config for this one, ~/.local/share for the
    // next.
    case FolderAppData:
        return standard(QStandardPaths::GenericConfigLocation);
    case FolderLocalAppData:
        return standard(QStandardPaths::GenericDataLocation);
    case FolderCommonAppData:
        return commonAppDataFolder();
    case FolderWindows:
        return QStringLiteral("/usr");
    case FolderSystem:
        return systemFolder();
    case FolderProfile:
        return QDir::homePath();
    default:
        return {};
    }
}

} // namespace kestu::system
