#pragma once

#include <QString>
#include <sys/types.h>
#include <vector>

namespace kestu::host {

// The file of an SQLite host database that `kestu-host init-db` is making, and what a run that
// fails leaves of it.
//
// The file is made exclusively, never over anything already at that name (a file, a device such
// as /dev/null, a FIFO), and reached without any link: each folder on the way is opened without
// following one (another user may have planted a link in a shared folder to have the database
// made where it points; SQLite refuses such a path when it makes a database anyway), and folders
// that are missing are made. Files SQLite keeps beside a database (its journal, its write-ahead
// log and the log's index) must not be there yet either: a new database never takes up another's.
//
// Until keep() is called, the object owns what it made: on destruction it removes the database
// file (only the very file it made, found by its folder's descriptor, never through a link), the
// side files SQLite made beside it, and the folders it made (those left empty). A failed run thus
// leaves nothing behind, and trying again does not meet "already exists".
class NewDatabaseFile {
public:
    // Throws std::runtime_error with the path and why it cannot be made.
    explicit NewDatabaseFile(const QString& path);
    ~NewDatabaseFile();
    NewDatabaseFile(const NewDatabaseFile&) = delete;
    NewDatabaseFile& operator=(const NewDatabaseFile&) = delete;

    // The database is complete: it stays.
    void keep() { m_kept = true; }

private:
    void removeMade();

    struct MadeFolder {
        int parent; // descriptor of the folder it was made in
        QByteArray name;
    };
    QString m_path;
    QByteArray m_name;  // the file's name in its folder
    int m_folder = -1;  // descriptor of the folder the file is in
    dev_t m_device = 0; // the file made, as the system knows it
    ino_t m_inode = 0;
    bool m_made = false;
    bool m_kept = false;
    std::vector<MadeFolder> m_madeFolders; // in the order they were made
    std::vector<int> m_descriptors;        // every folder opened on the way, to close
};

} // namespace kestu::host
