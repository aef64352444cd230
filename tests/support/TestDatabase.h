#pragma once

// A fresh host database per test, on SQLite (a file in a private folder) or on the suite's
// PostgreSQL cluster (a database of its own), removed again when the test ends.

#include "platform/db/Backend.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace kestu::test {

enum class Backend { Sqlite, Postgres };

// The URL of the suite's PostgreSQL cluster's maintenance database. Throws when the cluster
// fixture is not running: tests on both backends must not pass silently on one.
QString postgresAdminUrl();

class TestDatabase {
public:
    enum Content { Empty, HostSchema, Demo };

    explicit TestDatabase(Backend backend, Content content = HostSchema);
    ~TestDatabase();

    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Backend backend() const { return m_backend; }
    db::Dialect dialect() const {
        return m_backend == Backend::Sqlite ? db::Dialect::Sqlite : db::Dialect::Postgres;
    }
    const QString& url() const { return m_url; }
    std::unique_ptr<db::Connection> connect() const;

    // Runs one statement (positional parameters in the dialect's form) and returns the first
    // column of its first row as text (empty without rows).
    QString scalar(const QString& sql) const;
    void exec(const QString& sql) const;

private:
    Backend m_backend;
    QString m_url;
    QString m_name;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs a test once per backend, named by the backend.
struct BackendName {
    std::string operator()(const ::testing::TestParamInfo<Backend>& info) const {
        return info.param == Backend::Sqlite ? "sqlite" : "postgresql";
    }
};

#define KESTU_ON_BOTH_BACKENDS(Suite)                                                                        \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Backends, Suite,                                                                                     \
        ::testing::Values(::kestu::test::Backend::Sqlite, ::kestu::test::Backend::Postgres),                 \
        ::kestu::test::BackendName())

} // namespace kestu::test
