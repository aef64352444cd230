#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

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
    // Puts the file in place. False, with errorString(), when any write, the flush, the close or the
    // rename failed; the previous file is then kept.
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
};

// Writes the bytes as the whole file at path (see AtomicFile), with the permission bits mode when
// given (see AtomicFile::setPermissions). Throws std::runtime_error naming the file and why when it
// cannot be written; the previous file is then kept.
void writeFileAtomically(const QString& path, const QByteArray& bytes, int mode = -1);

// The whole content of the file at path. Throws std::runtime_error naming the file and why when it
// cannot be read.
QByteArray readWholeFile(const QString& path);

} // namespace kestu::system
