#pragma once

#include <QString>

namespace kestu::system {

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

// The same for a folder: it and every folder above it.
QString trustedFolder(const QString& path, QString* why = nullptr);

// The same for a shared library, and also for every library it loads from its own run path (a
// component's companion beside it, found through $ORIGIN), and theirs in turn. Libraries found in
// the system's folders or through the caller's environment are the system's and the caller's.
QString trustedLibrary(const QString& path, QString* why = nullptr);

} // namespace kestu::system
