#include "ComponentRegistry.h"

#include "platform/shell/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kestu::pdf {

namespace {

using Entries = QList<std::pair<QString, QString>>;

Entries readEntries(const QString& file) {
    Entries entries;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray& raw : in.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab > 0)
            entries.append({line.left(tab).trimmed(), line.mid(tab + 1).trimmed()});
    }
    return entries;
}

void writeEntries(const QString& file, const Entries& entries) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(file, out.errorString()).toStdString());
    out.write("# Component classes and the libraries that implement them.\n");
    for (const auto& [clsid, library] : entries)
        out.write((clsid + u'\t' + library + u'\n').toUtf8());
    if (!out.commit())
        throw std::runtime_error(
            QStringLiteral("Cannot write %1: %2").arg(file, out.errorString()).toStdString());
}

// Read-modify-write under a lock, so that two registrations at once do not lose either.
template <typename Change> void update(Change change) {
    const QString dir = ComponentRegistry::folder();
    if (!QDir().mkpath(dir))
        throw std::runtime_error(QStringLiteral("Cannot create %1").arg(dir).toStdString());
    QLockFile lock(ComponentRegistry::path() + QStringLiteral(".lock"));
    if (!lock.tryLock(10000))
        throw std::runtime_error(QStringLiteral("The component registry %1 is locked")
                                     .arg(ComponentRegistry::path())
                                     .toStdString());
    Entries entries = readEntries(ComponentRegistry::path());
    change(entries);
    writeEntries(ComponentRegistry::path(), entries);
}

bool ownedAndClosed(const QString& path, QString* why) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (why)
            *why = QStringLiteral("%1 does not exist").arg(path);
        return false;
    }
    if (info.st_uid != 0 && info.st_uid != ::geteuid()) {
        if (why)
            *why = QStringLiteral("%1 belongs to another user").arg(path);
        return false;
    }
    // Group write is harmless where the group is the user's own (user private groups) or the
    // administrator's.
    const bool groupMayWrite =
        (info.st_mode & S_IWGRP) != 0 && info.st_gid != 0 && info.st_gid != ::getegid();
    if ((info.st_mode & S_IWOTH) != 0 || groupMayWrite) {
        if (why)
            *why = QStringLiteral("%1 may be changed by other users").arg(path);
        return false;
    }
    return true;
}

} // namespace

QString ComponentRegistry::folder() {
    return QDir(shell::commonAppDataFolder()).filePath(QStringLiteral("Quibrane"));
}

QString ComponentRegistry::path() {
    return QDir(folder()).filePath(QStringLiteral("components.reg"));
}

void ComponentRegistry::registerClass(const QString& clsid, const QString& library) {
    const QString absolute = QFileInfo(library).absoluteFilePath();
    update([&](Entries& entries) {
        entries.removeIf([&](const auto& e) { return e.first.compare(clsid, Qt::CaseInsensitive) == 0; });
        entries.append({clsid.toUpper(), absolute});
    });
}

void ComponentRegistry::unregisterClass(const QString& clsid) {
    if (!QFile::exists(path()))
        return;
    update([&](Entries& entries) {
        entries.removeIf([&](const auto& e) { return e.first.compare(clsid, Qt::CaseInsensitive) == 0; });
    });
}

std::optional<QString> ComponentRegistry::lookup(const QString& clsid) {
    for (const auto& [id, library] : readEntries(path()))
        if (id.compare(clsid, Qt::CaseInsensitive) == 0)
            return library;
    return std::nullopt;
}

bool ComponentRegistry::trusted(const QString& file, QString* why) {
    return ownedAndClosed(file, why) && ownedAndClosed(QFileInfo(file).absolutePath(), why);
}

} // namespace kestu::pdf
