// PostgreSQL prepares each statement once per connection and runs it by name from then on; a
// statement whose tables change the shape of its rows is prepared again, and the number kept is
// bounded.

#include "platform/db/Backend.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/PostgresBackend.h"
#include "support/TestDatabase.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace kestu;
using test::Backend;
using test::TestDatabase;

namespace {

class PreparedStatements : public ::testing::Test {
protected:
    // How many statements of this text the connection's session holds prepared.
    int preparedCopies(const QString& text) {
        const db::BoundValue value{db::ParamType::String, text};
        auto rows = connection->execute(
            QStringLiteral("SELECT count(*) FROM pg_prepared_statements WHERE statement = $1"), {&value, 1});
        rows->next();
        return int(rows->toInteger(0));
    }
    int columnsOf(const QString& text) {
        auto rows = connection->execute(text, {&one, 1});
        EXPECT_TRUE(rows->next());
        return rows->columnCount();
    }

    TestDatabase host{Backend::Postgres, TestDatabase::Empty};
    std::unique_ptr<db::Connection> connection = host.connect();
    const db::BoundValue one{db::ParamType::Integer, 1};
};

TEST_F(PreparedStatements, ACheckedAndRepeatedStatementIsPreparedOnce) {
    connection->executeScript(QStringLiteral("CREATE TABLE t (a integer); INSERT INTO t VALUES (1), (2)"));
    const QString select = QStringLiteral("SELECT * FROM t WHERE a >= $1 ORDER BY a");
    connection->check(select, {&one, 1});
    for (int run = 0; run < 3; ++run) {
        auto rows = connection->execute(select, {&one, 1});
        ASSERT_TRUE(rows->next());
        EXPECT_EQ(rows->toInteger(0), 1);
        ASSERT_TRUE(rows->next());
        EXPECT_FALSE(rows->next());
    }
    EXPECT_EQ(preparedCopies(select), 1);
    // The same text with a parameter of another type is a statement of its own.
    const db::BoundValue text{db::ParamType::String, QStringLiteral("1")};
    EXPECT_TRUE(connection->execute(select, {&text, 1})->next());
    EXPECT_EQ(preparedCopies(select), 2);
}

TEST_F(PreparedStatements, AStatementWhoseRowsChangeShapeIsPreparedAgain) {
    connection->executeScript(QStringLiteral("CREATE TABLE t (a integer); INSERT INTO t VALUES (1)"));
    const QString select = QStringLiteral("SELECT * FROM t WHERE a >= $1");
    EXPECT_EQ(columnsOf(select), 1);
    connection->executeScript(QStringLiteral("ALTER TABLE t ADD COLUMN b text"));
    EXPECT_EQ(columnsOf(select), 2);
    // Inside a transaction the failure ends the transaction, as any failure does; the next run
    // after it goes.
    connection->executeScript(QStringLiteral("BEGIN; ALTER TABLE t ADD COLUMN c text"));
    EXPECT_THROW(connection->execute(select, {&one, 1}), db::DatabaseError);
    connection->executeScript(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(columnsOf(select), 2);
}

TEST_F(PreparedStatements, OnlySoManyAreKeptAndTheOthersStillRun) {
    const qsizetype beyond = db::PostgresConnection::preparedLimit + 5;
    for (qsizetype i = 0; i < beyond; ++i) {
        auto rows = connection->execute(QStringLiteral("SELECT $1::integer + %1").arg(i), {&one, 1});
        ASSERT_TRUE(rows->next());
        EXPECT_EQ(rows->toInteger(0), i + 1);
    }
    auto rows = connection->execute(QStringLiteral("SELECT count(*) FROM pg_prepared_statements"), {});
    rows->next();
    EXPECT_LE(rows->toInteger(0), db::PostgresConnection::preparedLimit);
}

// A pooler in transaction mode hands one server connection to several clients in turn, and the
// statements each prepared stay there side by side: no two connections may use the same names,
// and a name already taken on the server connection is passed over.
TEST_F(PreparedStatements, NamesAreTheConnectionsOwnAndATakenOneIsPassedOver) {
    const auto nameOf = [](db::Connection& c, const QString& text) {
        const db::BoundValue value{db::ParamType::String, text};
        auto rows = c.execute(QStringLiteral("SELECT name FROM pg_prepared_statements WHERE statement = $1"),
                              {&value, 1});
        return rows->next() ? rows->toString(0) : QString();
    };
    const QString select = QStringLiteral("SELECT $1::integer + 1");
    std::unique_ptr<db::Connection> other = host.connect();
    connection->execute(select, {&one, 1});
    other->execute(select, {&one, 1});
    const QString mine = nameOf(*connection, select);
    ASSERT_FALSE(mine.isEmpty());
    EXPECT_NE(mine, nameOf(*other, select));

    // The next name this connection would draw, taken before it does (the statement that lists
    // them is prepared before it runs, so it is among them).
    const qsizetype cut = mine.lastIndexOf(u'_') + 1;
    int last = 0;
    for (auto names = connection->execute(QStringLiteral("SELECT name FROM pg_prepared_statements"), {});
         names->next();)
        last = std::max(last, names->toString(0).mid(cut).toInt());
    const QString next = mine.left(cut) + QString::number(last + 1);
    connection->executeScript(QStringLiteral("PREPARE %1 AS SELECT 'taken'").arg(next));
    auto rows = connection->execute(QStringLiteral("SELECT $1::integer + 2"), {&one, 1});
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->toInteger(0), 3);
}

} // namespace
