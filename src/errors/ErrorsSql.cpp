/*
 * Runs a host block in the form the connected dialect takes: a single statement on PostgreSQL, or
 * a list of statements inside a savepoint on SQLite.
 */
#include "ErrorsSql.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "session/SessionSql.h"

namespace kestu::errors::sql {

namespace {

void run(const QString& statement, QObject* owner) {
    db::Query query(owner);
    query.setDatabaseName(session::sql::kDataBase);
    query.setSql(statement);
    query.execSql();
}

} // namespace

void executeBlock(const HostBlock& block, QObject* owner) {
    db::Database* database = db::Database::find(session::sql::kDataBase);
    if (!database)
        throw db::DatabaseError(QStringLiteral("Database '%1' not found").arg(session::sql::kDataBase));
    if (database->dialect() == db::Dialect::Postgres) {
        run(block.postgres, owner);
        return;
    }
    const QString savepoint = QStringLiteral("kestu_bloco");
    // Taken outside the try: if the savepoint itself fails, there is nothing to roll back to.
    run(QStringLiteral("SAVEPOINT ") + savepoint, owner);
    try {
        for (const QString& statement : block.sqlite)
            run(statement, owner);
    } catch (...) {
        try {
            // ROLLBACK TO undoes the statements but leaves the savepoint open; without the
            // RELEASE, a transaction it started would stay open too.
            run(QStringLiteral("ROLLBACK TO ") + savepoint, owner);
            run(QStringLiteral("RELEASE ") + savepoint, owner);
        } catch (...) {
            // The block's own error says more than a failed rollback would.
        }
        throw;
    }
    run(QStringLiteral("RELEASE ") + savepoint, owner);
}

} // namespace kestu::errors::sql
