#pragma once

// The folders a report run writes to, private to one test: the user's temporary folder (through
// XDG_RUNTIME_DIR) and the shared component folder (KESTU_COMMON_APPDATA). Set for the object's
// lifetime; the previous settings come back afterwards.

#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

namespace kestu::test {

class RunFolders {
public:
    RunFolders()
        : m_runtime(qgetenv("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", temp.path().toUtf8());
        qputenv("KESTU_COMMON_APPDATA", common.path().toUtf8());
    }
    ~RunFolders() {
        if (m_runtime.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_runtime);
        qunsetenv("KESTU_COMMON_APPDATA");
    }
    RunFolders(const RunFolders&) = delete;
    RunFolders& operator=(const RunFolders&) = delete;

    // The run's folder, ending with a separator, and a file in it.
    QString folder() const { return temp.filePath(QStringLiteral("kestu-antemortem")) + u'/'; }
    QString file(const QString& name) const { return folder() + name; }
    QStringList filesWritten() const { return QDir(folder()).entryList(QDir::Files); }

    QTemporaryDir temp, common;

private:
    QByteArray m_runtime;
};

} // namespace kestu::test
