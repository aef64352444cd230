#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <utility>

namespace kestu::system {

// A file written the safe way: under a fresh name in its final folder (created exclusively, so a
// link planted there is never followed), every write checked, then flushed to disk, closed and
// renamed over the final name only when all of that succeeded. A link at the final name is
// replaced, not followed; anything else that is not a regular file (a device, a FIFO, a socket, a
// folder) is refused. Until commit() the previous file stays as it was; a failed or abandoned
// file leaves nothing behind.
class AtomicFile : public QIODevice {
public:
    explicit AtomicFile(const QString& path);
    ~AtomicFile() override; // abandons an uncommitted file

    const QString& fileName() const { return m_path; }
    // The new file's permission bits, set exactly whatever the umask; called before open(). By
    // default a replaced file keeps its bits (without write for others) and a new one takes the
    // umask's.
    void setPermissions(unsigned mode) { m_mode = int(mode); }

    // Write only. False, with errorString(), when the fresh file cannot be made.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    // Flushes the file to disk and closes it, still under its fresh name: commit() then only renames
    // it. False, with errorString(), when any write, the flush or the close failed; the fresh file
    // is then gone.
    bool finish();
    // Puts the file in place (finishing it first). False, with errorString(), when any write, the
    // flush, the close or the rename failed; the previous file is then kept.
    bool commit();
    // Abandons the file.
    void cancel();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void failWith(int error);

    QString m_path;
    QString m_temporary;
    int m_fd = -1;
    int m_mode = -1;
    bool m_failed = false;
    bool m_finished = false;
};

// Writes the bytes as the whole file at path (see AtomicFile), with the permission bits mode when
// given (see AtomicFile::setPermissions). Throws std::runtime_error naming the file and why when it
// cannot be written; the previous file is then kept.
void writeFileAtomically(const QString& path, const QByteArray& bytes, int mode = -1);

// Files that only make sense together (a schema and the schemas it imports), each a path and its
// bytes, written whole or not at all: every one is written and finished as an AtomicFile, and only
// when all of them are complete are they renamed over their names. A failure before that leaves
// every previous file as it was and nothing new behind; a rename that fails part-way puts back
// what the renames before it replaced (from a hard link made to each previous file first) and
// removes what they added. Throws std::runtime_error naming the file and the system's reason.
void writeFilesAtomically(const QList<std::pair<QString, QByteArray>>& files);

// The whole content of the file at path. Throws std::runtime_error naming the file and why when it
// cannot be read.
QByteArray readWholeFile(const QString& path);

} // namespace kestu::system
