#pragma once

#include "Backend.h"

#include <QByteArray>
#include <QHash>
#include <libpq-fe.h>

namespace kestu::db {

struct PgParams;

// PostgreSQL through libpq. Results come back as text and are converted on access; dates are
// read in ISO form, which the connection sets for itself.
//
// Nothing waits forever: connecting gives up after connect_timeout (5 s unless the connection
// string sets it); a statement is cancelled by the server after statement_timeout (60 s) and a
// lock wait after lock_timeout (30 s), unless the connection string's options, the role or the
// database set their own (0 for none); and a server that stops answering is left, and the connection closed,
// 5 s after the statement limit. Each time-out is reported as such.
//
// Each statement (its text with its parameter types) is prepared once per connection, under a
// name no other connection uses (a pooler may share one server connection between clients),
// and run by that name from then on: a statement checked and then run, or run
// again, is parsed once. A prepared statement the server can no longer run (its tables changed
// the shape of its rows) is prepared again, and run again outside a transaction. At most
// preparedLimit statements are kept; any others run unnamed, parsed at each run. A prepared
// statement that went missing on the server (the server connection changed under the client)
// makes every later statement of the connection run unnamed.
class PostgresConnection : public Connection {
public:
    explicit PostgresConnection(const ConnectionSettings& settings);
    ~PostgresConnection() override;

    Dialect dialect() const override { return Dialect::Postgres; }
    std::unique_ptr<Cursor> execute(const QString& sql, std::span<const BoundValue> values) override;
    // The server parses the statement and checks it against its catalogue (preparing it), neither
    // planning nor running it.
    void check(const QString& sql, std::span<const BoundValue> values) override;
    std::unique_ptr<Cursor> stream(const QString& sql, std::span<const BoundValue> values) override;
    // Rows per FETCH of a streamed statement.
    static constexpr int streamBatch = 256;
    QString description() const override { return m_description; }
    void executeScript(const QString& script) override;
    bool beginWithSessionState() override;

    PGconn* handle() const { return m_conn; }

    static constexpr int defaultConnectTimeoutSeconds = 5;
    static constexpr int defaultStatementTimeoutMs = 60'000;
    static constexpr int defaultLockTimeoutMs = 30'000;
    // How long past the statement limit the connection waits for an answer at all.
    static constexpr int unansweredGraceMs = 5'000;
    static constexpr qsizetype preparedLimit = 100;

private:
    void applySessionSettings();
    // The name of the statement prepared for the text and the parameters' types, prepared now when
    // new; empty when no more statements are kept.
    QByteArray prepared(const QString& sql, const QByteArray& text, const PgParams& params);
    // How long a command waits for the server at all (0: no limit).
    int deadlineMs() const { return m_statementTimeoutMs > 0 ? m_statementTimeoutMs + unansweredGraceMs : 0; }

    PGconn* m_conn = nullptr;
    QString m_description;
    int m_statementTimeoutMs = 0; // 0: none
    int m_lockTimeoutMs = 0;
    QHash<QByteArray, QByteArray> m_prepared; // statement key (parameter types, text) -> name
    QByteArray m_statementPrefix;             // this connection's own, see statementPrefix()
    int m_lastStatement = 0;
    // Set once a prepared statement went missing on the server: statements then run unnamed.
    bool m_unnamed = false;
    // Set while a transaction of beginWithSessionState runs: its statements go unnamed.
    bool m_unnamedInTransaction = false;
};

} // namespace kestu::db
