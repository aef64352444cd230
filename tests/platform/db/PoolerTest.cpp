// Behind pgbouncer in transaction mode with one server connection for every client, the worst a
// pooler can do: each client's statements meet the others' on that server connection.

#include "support/Pooler.h"
#include "platform/db/Backend.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kestu;
using test::Backend;
using test::TestDatabase;

namespace {

QString scalar(db::Connection& c, const QString& sql) {
    auto rows = c.execute(sql, {});
    return rows->next() ? rows->toString(0) : QString();
}

TEST(BehindATransactionPooler, StatementsOfTwoClientsDoNotCollideAndEachTransactionReadsItsOwnState) {
    TestDatabase host{Backend::Postgres, TestDatabase::Empty};
    test::Pooler pooler(host.url(), QStringLiteral("transaction"), 1);
    // Both connections prepare their settings' statement and the same statement on the one server
    // connection.
    auto mine = db::openConnection({pooler.url(), {}, {}, false});
    auto other = db::openConnection({pooler.url(), {}, {}, false});
    const QString same = QStringLiteral("SELECT count(*) FROM pg_prepared_statements");
    for (int run = 0; run < 2; ++run) {
        EXPECT_FALSE(scalar(*mine, same).isEmpty());
        EXPECT_FALSE(scalar(*other, same).isEmpty());
    }
    const QString pid = QStringLiteral("SELECT pg_backend_pid()");
    EXPECT_EQ(scalar(*mine, pid), scalar(*other, pid)) << "the two clients should share a server connection";

    // Each sets its company as the session's; the last one set is what the server connection holds.
    const auto setCompany = [](db::Connection& c, const QString& company) {
        const QString sql = QStringLiteral("SELECT set_config('kestu.empresa', $1, false)");
        const db::BoundValue value{db::ParamType::String, company};
        c.execute(sql, {&value, 1});
        c.keepSessionState(QStringLiteral("company"), sql, {&value, 1});
    };
    setCompany(*mine, QStringLiteral("2"));
    setCompany(*other, QStringLiteral("9"));
    ASSERT_TRUE(mine->beginWithSessionState());
    EXPECT_EQ(scalar(*mine, QStringLiteral("SELECT current_setting('kestu.empresa')")), QStringLiteral("2"));
    mine->executeScript(QStringLiteral("COMMIT"));
    ASSERT_TRUE(other->beginWithSessionState());
    EXPECT_EQ(scalar(*other, QStringLiteral("SELECT current_setting('kestu.empresa')")), QStringLiteral("9"));
    other->executeScript(QStringLiteral("COMMIT"));
}

} // namespace
