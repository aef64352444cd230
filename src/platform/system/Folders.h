#pragma once

#include <QString>

namespace kestu::system {

// The folder of the running program's executable (the host's, when the library runs in it).
QString hostExecutableDir();

// The file of the program or shared library that holds the address (a function of its own),
// resolved: the program through /proc/self/exe, a library as the loader mapped it (a library
// loaded through its descriptor, see LibraryLoader, gives the file behind it). Empty when the
// address lies in no loaded file.
QString moduleFile(const void* address);

// Creates the folder and any missing folders above it, each with exactly the permission bits
// given (0755: the owner writes, everybody reads), whatever the process's umask; folders already
// there stay as they are. Throws std::runtime_error naming the folder and why when one cannot be
// made.
void createFolders(const QString& path, unsigned mode);

} // namespace kestu::system
