#pragma once

// The two interfaces a database backend implements. The named database and the query talk to a
// backend only through them, so SQLite and PostgreSQL behave alike above this line.

#include "DbExport.h"
#include "Types.h"

#include <QString>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace kestu::db {

// The rows of one executed statement, read forwards. Before the first next() no row is current.
// Accessors read the current row's column at a position; they never throw for a null value
// (it reads as 0, the empty text or an invalid date).
class KESTU_DB_EXPORT Cursor {
public:
    virtual ~Cursor();

    // Moves to the next row; false (and no current row) after the last.
    virtual bool next() = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // The type the current row's value is delivered as (the column's type when no row is current).
    virtual FieldType columnType(int column) const = 0;
    // What the column is (on SQLite, for a column without declared type: what the current row's
    // value is).
    virtual FieldKind columnKind(int column) const = 0;

    virtual bool isNull(int column) const = 0;
    virtual qint64 toInteger(int column) const = 0;
    virtual double toFloat(int column) const = 0;
    virtual QString toString(int column) const = 0;
    // The value's text as the database delivered it, valid until the next call of next().
    virtual std::string_view toUtf8(int column) const = 0;
    virtual QDate toDate(int column) const = 0;
    virtual QDateTime toDateTime(int column) const = 0;

    // Rows changed by a data-changing statement.
    virtual qint64 rowsAffected() const = 0;

    // The value with the type of columnType(); a null gives an invalid QVariant.
    QVariant value(int column) const;
};

// One open database connection.
class KESTU_DB_EXPORT Connection {
public:
    virtual ~Connection();

    virtual Dialect dialect() const = 0;

    // Runs a statement whose parameters are positional in the dialect's form ($1 or ?1), with one
    // value per position. Data-changing statements have run when this returns.
    virtual std::unique_ptr<Cursor> execute(const QString& sql, std::span<const BoundValue> values) = 0;

    // The same for a statement whose rows are read on demand: the backend keeps them on the server
    // (or steps through them) and delivers them a batch at a time instead of all at once. By
    // default the same as execute(); SQLite steps through its rows this way already.
    virtual std::unique_ptr<Cursor> stream(const QString& sql, std::span<const BoundValue> values) {
        return execute(sql, values);
    }

    // Compiles a statement against the database (its syntax, tables, columns and functions) without
    // running it, throwing DatabaseError as execute() would for those faults. By default it runs
    // the statement.
    virtual void check(const QString& sql, std::span<const BoundValue> values) { execute(sql, values); }

    // Runs a script of several statements without parameters (schema creation, bulk work).
    virtual void executeScript(const QString& script) = 0;

    // A description for messages: the connection string without any password.
    virtual QString description() const = 0;

    // Keeps a statement that has set the session's state (its role, date format, company), under
    // its key (a later one of the same key replaces it), to be run again by beginWithSessionState.
    void keepSessionState(const QString& key, const QString& sql, std::span<const BoundValue> values);

    // Opens a transaction (unless one is open) whose first statements set the session's state
    // again; returns whether it opened one, which the caller then ends. A pooler may give each
    // transaction whichever server connection is free, or hand this one's to another client
    // between two transactions: the statements of this transaction then still read this
    // connection's state and no other client's. By default (SQLite, where the state is the
    // connection's own) it does nothing.
    virtual bool beginWithSessionState() { return false; }

protected:
    struct SessionStatement {
        QString key;
        QString sql;
        std::vector<BoundValue> values;
    };
    const std::vector<SessionStatement>& sessionStatements() const { return m_sessionStatements; }

private:
    std::vector<SessionStatement> m_sessionStatements;
};

struct ConnectionSettings {
    QString url;         // "sqlite:PATH" or a libpq URI "postgresql://…"
    QString user;        // optional, overrides the URI's
    QString password;    // optional; never logged or shown
    bool create = false; // SQLite only: create the file when it does not exist
};

// Opens a connection for a connection string. Throws DatabaseError with the database's message.
KESTU_DB_EXPORT std::unique_ptr<Connection> openConnection(const ConnectionSettings& settings);

// For PostgreSQL: the statement with an alias of its own on every subquery in FROM that has none
// (PostgreSQL before 16 requires one; see the definition).
KESTU_DB_EXPORT QString aliasDerivedTables(const QString& sql);

// The connection string with any password removed, for messages and hand-over (also a keyword
// string or a malformed URI).
KESTU_DB_EXPORT QString redactedUrl(const QString& url);

// A message with every password of the connection settings masked ("***").
KESTU_DB_EXPORT QString withoutPasswords(const QString& message, const ConnectionSettings& settings);

// Parses dates and date-times in ISO form ("YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS[.fff]", "T" also
// accepted as separator). Invalid for anything else.
KESTU_DB_EXPORT QDate parseIsoDate(std::string_view text);
KESTU_DB_EXPORT QDateTime parseIsoDateTime(std::string_view text);
// The date part of an ISO date or date-time text (its first ten characters).
KESTU_DB_EXPORT QDate isoDateOf(std::string_view text);

} // namespace kestu::db
