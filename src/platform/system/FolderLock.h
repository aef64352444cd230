#pragma once

#include <QString>
#include <functional>

namespace kestu::system {

// An exclusive lock on a folder (flock on the folder itself) for as long as the object lives:
// runs of one user that write the same files there take it so that a second run waits for the
// first instead of mixing their files. Within one process the lock is not taken twice: a second
// lock of a folder this process already holds is refused (std::runtime_error) instead of waiting
// for itself.
class FolderLock {
public:
    // Waits until the folder is free, at most waitMs milliseconds (a negative bound: without
    // limit), calling waiting once when another process holds it. Throws std::runtime_error naming
    // the folder when it cannot be opened or locked, or is still held when the bound has passed.
    explicit FolderLock(const QString& folder, int waitMs = -1, const std::function<void()>& waiting = {});
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    void release();

    int m_fd = -1;
    QString m_key;
};

} // namespace kestu::system
