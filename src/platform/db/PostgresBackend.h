#pragma once

#include "Backend.h"

#include <libpq-fe.h>

namespace kestu::db {

// PostgreSQL through libpq. Results come back as text and are converted on access; dates are
// read in ISO form, which the connection sets for itself.
class PostgresConnection : public Connection {
public:
    explicit PostgresConnection(const ConnectionSettings& settings);
    ~PostgresConnection() override;

    Dialect dialect() const override { return Dialect::Postgres; }
    std::unique_ptr<Cursor> execute(const QString& sql, std::span<const BoundValue> values) override;
    std::unique_ptr<Cursor> stream(const QString& sql, std::span<const BoundValue> values) override;
    // Rows per FETCH of a streamed statement.
    static constexpr int streamBatch = 256;
    QString description() const override { return m_description; }
    void executeScript(const QString& script) override;

    PGconn* handle() const { return m_conn; }

private:
    PGconn* m_conn = nullptr;
    QString m_description;
};

} // namespace kestu::db
