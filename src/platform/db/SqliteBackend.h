#pragma once

#include "Backend.h"

struct sqlite3;

namespace kestu::db {

// SQLite through its C API. The host database is one file: it is the main database and is also
// attached under each of the host's schema names, so "kestu_pec.lote_abate" resolves; the host
// database's extension (its package routines) is loaded on every connection.
class SqliteConnection : public Connection {
public:
    // Opens an existing file, or creates it when create is set.
    explicit SqliteConnection(const QString& path, bool create = false);
    ~SqliteConnection() override;

    Dialect dialect() const override { return Dialect::Sqlite; }
    std::unique_ptr<Cursor> execute(const QString& sql, std::span<const BoundValue> values) override;
    void check(const QString& sql, std::span<const BoundValue> values) override;
    QString description() const override;
    void executeScript(const QString& script) override;

    sqlite3* handle() const { return m_db; }

    // Owns the SQLite handle; cursors share it, so a cursor that outlives its connection object
    // stays valid and the handle closes with the last of them.
    struct Handle;

    // The schema names under which the host file is attached.
    static const QStringList& schemaNames();
    // Where the host database's extension is looked for: $KESTU_SQLITE_EXTENSION, else the
    // file kestu-host-sqlite.so beside this library.
    static QString extensionPath();

private:
    std::shared_ptr<Handle> m_handle;
    sqlite3* m_db = nullptr;
    QString m_path;
};

} // namespace kestu::db
