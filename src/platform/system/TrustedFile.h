#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace kestu::system {

// A file held open by its descriptor, which closes with it. While it is open, descriptorPath()
// names this very file, whatever happens to the name it was opened by.
class OpenedFile {
public:
    OpenedFile() = default;
    OpenedFile(int descriptor, QString path);
    ~OpenedFile();
    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&& other) noexcept;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool isOpen() const { return m_descriptor >= 0; }
    int descriptor() const { return m_descriptor; }
    // The resolved path it was opened by.
    const QString& path() const { return m_path; }
    // /proc/self/fd/N: a name by which the system opens (or loads) the file held here.
    QString descriptorPath() const;
    // Hands the descriptor over to the caller, who closes it.
    int release();

private:
    int m_descriptor = -1;
    QString m_path;
};

// Whether a file may be trusted as code (or as a list naming code) for this user: it and every
// folder up to the root, with every symbolic link resolved, belong to this user or the
// administrator, and nobody else may change them. A file may be changed by others when it is
// writable by every user, by a group that holds anybody but the user and the administrator (as a
// member or as primary group), or by any user or group an entry of its access ACL grants write;
// a folder likewise, unless it has the sticky bit (as /tmp does: others may add entries there, but
// never replace one that is not theirs). A hard link to somebody else's file fails on its owner.
//
// Returns the file's resolved path, which is the one to use from then on (no link along it can
// be swapped by anyone else), or the empty text with the reason in why.
QString trustedFile(const QString& path, QString* why = nullptr);

// The file trustedFile() passes, opened for reading, and checked through the descriptor it was
// opened with (without following a link): what is checked is what is read, or loaded, even if the
// name is swapped meanwhile. Not open, with the reason in why, when it fails the check.
OpenedFile openTrustedFile(const QString& path, QString* why = nullptr);

// Whether anybody but this user and the administrator may read the open file: through the
// "others" bits, through a group that holds somebody else, or through an entry of its access ACL.
// nullopt, with the reason in why, when its access list cannot be read.
std::optional<bool> othersMayRead(const OpenedFile& file, QString* why = nullptr);

// The same for a folder: it and every folder above it.
QString trustedFolder(const QString& path, QString* why = nullptr);

// The same for a shared library, and also for every library it loads from its own run path (a
// component's companion beside it, found through $ORIGIN), and theirs in turn. Libraries found in
// the system's folders or through the caller's environment are the system's and the caller's.
QString trustedLibrary(const QString& path, QString* why = nullptr);

// trustedLibrary(), with every file it checks held open as openTrustedFile() holds it, in the
// order they must be loaded: the libraries from the run path first (each before those that need
// it), the library itself last. A library brought from the run path must carry the name it is
// needed by as its own (soname), so that the loader takes the copy loaded first instead of
// looking for it by name again. Empty, with the reason in why, when any fails the check.
std::vector<OpenedFile> openTrustedLibrary(const QString& path, QString* why = nullptr);

} // namespace kestu::system
