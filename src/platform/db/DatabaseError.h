#pragma once

#include "DbExport.h"

#include <QString>
#include <stdexcept>

namespace kestu::db {

// What kind of failure a database error is, for callers that act on it rather than show it.
enum class DatabaseErrorKind {
    Connection,    // the database cannot be reached or opened (server down, no such file, login refused)
    Timeout,       // a time limit ended the wait: the statement's, a lock's, the server's answer
    Constraint,    // the data broke a rule of the schema (unique, foreign key, not null, check)
    MissingObject, // the statement names a table, column, routine or schema the database lacks
    Permission,    // the login or role may not do this, or the file is read-only
    Other,
};

// Every failure of the database layer. what() carries the database's own message; statement()
// the first line of the SQL that failed (empty for connection-level failures); kind() what the
// failure was and nativeCode() the database's own code for it (PostgreSQL's SQLSTATE, "23505";
// SQLite's extended result code, "2067"), empty when the failure is the layer's own.
class KESTU_DB_EXPORT DatabaseError : public std::runtime_error {
public:
    using Kind = DatabaseErrorKind;

    explicit DatabaseError(const QString& message, const QString& statement = {}, Kind kind = Kind::Other,
                           const QString& nativeCode = {});

    QString message() const { return m_message; }
    QString statement() const { return m_statement; }
    Kind kind() const { return m_kind; }
    QString nativeCode() const { return m_nativeCode; }
    // The same failure told in other words (a password masked, advice added).
    DatabaseError withMessage(const QString& message) const {
        return DatabaseError(message, m_statement, m_kind, m_nativeCode);
    }

private:
    QString m_message;
    QString m_statement;
    Kind m_kind;
    QString m_nativeCode;
};

// Whether the failure is one a server restart or a failover causes and that passes within seconds:
// the server refused or dropped the connection, is starting, stopping or recovering, or is a
// standby where a primary is needed. A refused login, an unknown database or a wrong statement
// are not.
KESTU_DB_EXPORT bool isPassingServerLoss(const DatabaseError& error);

} // namespace kestu::db
