/*
 * Keeps the class-to-library table in a text file and reads it afresh for each lookup, with no
 * copy in memory. Changes go through update(), which locks, reads the entries, lets the caller
 * edit them and writes the whole file again. Identifiers are compared without regard to case.
 */
#include "ComponentRegistry.h"

#include "platform/system/AtomicFile.h"
#include "platform/system/Folders.h"
#include "platform/system/SpecialFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <stdexcept>

namespace kestu::pdf {

namespace {

using Entries = QList<std::pair<QString, QString>>;

// A file that is missing or cannot be opened gives an empty list, so the first registration starts
// from nothing. Comments and lines without a tab are skipped, and therefore vanish at the next
// rewrite. An identifier with nothing after its tab loses the tab to trimmed() and is skipped too.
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
    QByteArray text("# Component classes and the libraries that implement them.\n");
    for (const auto& [clsid, library] : entries)
        text += (clsid + u'\t' + library + u'\n').toUtf8();
    // The registry names code: only its owner may write it, whatever the umask.
    system::writeFileAtomically(file, text, 0644);
}

// Read-modify-write under a lock, so that two registrations at once do not lose either.
template <typename Change> void update(Change change) {
    const QString dir = ComponentRegistry::folder();
    // The folder must exist before the lock file can be created in it.
    system::createFolders(dir, 0755);
    QLockFile lock(ComponentRegistry::path() + QStringLiteral(".lock"));
    // Waits up to ten seconds for another writer. The lock is released when it goes out of scope,
    // also when a later step throws; lookup() does not take it.
    if (!lock.tryLock(10000))
        throw std::runtime_error(QStringLiteral("The component registry %1 is locked")
                                     .arg(ComponentRegistry::path())
                                     .toStdString());
    // Reading must happen under the lock: a list read earlier could lack another process's new
    // entry, and writing it back would erase that entry.
    Entries entries = readEntries(ComponentRegistry::path());
    change(entries);
    writeEntries(ComponentRegistry::path(), entries);
}

} // namespace

QString ComponentRegistry::folder() {
    return QDir(system::commonAppDataFolder()).filePath(QStringLiteral("Quibrane"));
}

QString ComponentRegistry::path() {
    return QDir(folder()).filePath(QStringLiteral("components.reg"));
}

void ComponentRegistry::registerClass(const QString& clsid, const QString& library) {
    // A relative path would depend on the working directory of whichever process loads the library
    // later.
    const QString absolute = QFileInfo(library).absoluteFilePath();
    update([&](Entries& entries) {
        // Removes every entry of the class, duplicates included, so exactly one is left after the
        // append.
        entries.removeIf([&](const auto& e) { return e.first.compare(clsid, Qt::CaseInsensitive) == 0; });
        entries.append({clsid.toUpper(), absolute});
    });
}

void ComponentRegistry::unregisterClass(const QString& clsid) {
    // Returning here keeps update() from creating the folder and an empty registry just to remove
    // nothing.
    if (!QFile::exists(path()))
        return;
    update([&](Entries& entries) {
        entries.removeIf([&](const auto& e) { return e.first.compare(clsid, Qt::CaseInsensitive) == 0; });
    });
}

std::optional<QString> ComponentRegistry::lookup(const QString& clsid) {
    // When the file holds several entries for a class, the first one wins.
    for (const auto& [id, library] : readEntries(path()))
        if (id.compare(clsid, Qt::CaseInsensitive) == 0)
            return library;
    return std::nullopt;
}

} // namespace kestu::pdf
