#pragma once

#include "Backend.h"

#include <libpq-fe.h>

namespace kestu::db {

// PostgreSQL through libpq. Results come back as text and are converted on access; dates are
// read in ISO form, which the connection sets for itself.
//
// Nothing waits forever: connecting gives up after connect_timeout (5 s unless the connection
// string sets it); a statement is cancelled by the server after statement_timeout (60 s) and a
// lock wait after lock_timeout (30 s), unless the connection string's options, the role or the
// database set their own (0 for none); and a server that stops answering is left, and the connection closed,
// 5 s after the statement limit. Each time-out is reported as such.
class PostgresConnection : public Connection {
public:
    explicit PostgresConnection(const ConnectionSettings& settings);
    ~PostgresConnection() override;

    Dialect dialect() const override { return Dialect::Postgres; }
    std::unique_ptr<Cursor> execute(const QString& sql, std::span<const BoundValue> values) override;
    // The server parses the statement and checks it against its catalogue (an unnamed prepared
    // statement), neither planning nor running it.
    void check(const QString& sql, std::span<const BoundValue> values) override;
    std::unique_ptr<Cursor> stream(const QString& sql, std::span<const BoundValue> values) override;
    // Rows per FETCH of a streamed statement.
    static constexpr int streamBatch = 256;
    QString description() const override { return m_description; }
    void executeScript(const QString& script) override;

    PGconn* handle() const { return m_conn; }

    static constexpr int defaultConnectTimeoutSeconds = 5;
    static constexpr int defaultStatementTimeoutMs = 60'000;
    static constexpr int defaultLockTimeoutMs = 30'000;
    // How long past the statement limit the connection waits for an answer at all.
    static constexpr int unansweredGraceMs = 5'000;

private:
    void applyTimeLimits();
    // How long a command waits for the server at all (0: no limit).
    int deadlineMs() const { return m_statementTimeoutMs > 0 ? m_statementTimeoutMs + unansweredGraceMs : 0; }

    PGconn* m_conn = nullptr;
    QString m_description;
    int m_statementTimeoutMs = 0; // 0: none
    int m_lockTimeoutMs = 0;
};

} // namespace kestu::db
