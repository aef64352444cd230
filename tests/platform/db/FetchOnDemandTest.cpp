// Statements read on demand, inline views, and the case rules both backends share.

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kestu;

namespace {

// Each test starts with a table of 1000 rows, n from 1 to 1000 and texto "n1" to "n1000", and a
// query that reads its rows in pieces. The table is filled through the host's own connection, not
// the one being tested.
class FetchOnDemand : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override {
        host = std::make_unique<test::TestDatabase>(GetParam());
        host->exec(QStringLiteral("create table numero (n integer, texto varchar(20))"));
        // 1000 rows from one statement in either dialect.
        host->exec(
            GetParam() == test::Backend::Sqlite
                ? QStringLiteral(
                      "with recursive s(n) as (select 1 union all select n + 1 from s where n < 1000)"
                      " insert into numero select n, 'n' || n from s")
                : QStringLiteral("insert into numero select n, 'n' || n from generate_series(1, 1000) n"));
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams({QStringLiteral("SERVER NAME=") + host->url()});
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setFetchOnDemand(true);
    }
    // The query goes first because it may still hold rows open on the connection; the test
    // database, declared first, is destroyed last.
    void TearDown() override {
        query.close();
        database.close();
    }
    std::unique_ptr<test::TestDatabase> host;
    db::Database database;
    db::Query query;
};

TEST_P(FetchOnDemand, ReadsEveryRowInOrderWithParameters) {
    query.setSql(QStringLiteral("select n, texto from numero where n >= :de order by n"));
    query.bindInteger(QStringLiteral("de"), 3);
    query.open();
    qint64 expected = 3;
    for (; !query.eof(); query.next(), ++expected) {
        ASSERT_EQ(query.field(0).asInteger(), expected);
        ASSERT_EQ(query.field(1).asString(), QStringLiteral("n%1").arg(expected));
    }
    // One past the last row: starting from 3, the loop must have seen 998 rows without a gap.
    EXPECT_EQ(expected, 1001);
    // The query stands past its end here, and the bound value 3 still applies when the statement
    // runs again.
    query.first(); // runs it again
    EXPECT_EQ(query.field(0).asInteger(), 3);
}

TEST_P(FetchOnDemand, OtherStatementsRunWhileRowsAreOpenAndAfterAnEarlyClose) {
    query.setSql(QStringLiteral("select n from numero order by n"));
    query.open();
    // Leaves the rows partly read, so the count below has to run on the same connection beside an
    // unfinished statement.
    query.next();
    db::Query other;
    other.setDatabaseName(QStringLiteral("Data_Base"));
    other.setSql(QStringLiteral("select count(*) from numero"));
    other.open();
    EXPECT_EQ(other.field(0).asInteger(), 1000);
    other.close();
    query.close(); // half read
    // If closing early left a transaction open, this row would stay invisible to the host's
    // connection, which is the one that counts next.
    other.setSql(QStringLiteral("insert into numero values (1001, 'novo')"));
    other.execSql();
    // Written for good: another connection sees it.
    EXPECT_EQ(host->scalar(QStringLiteral("select count(*) from numero")), QStringLiteral("1001"));
}

TEST_P(FetchOnDemand, AFailureAtOpenOrInALaterBatchRaisesAndTheConnectionGoesOn) {
    const bool pg = GetParam() == test::Backend::Postgres;
    // Uses the same query and connection after a failure. PostgreSQL refuses every statement in a
    // failed transaction until it is rolled back, so a right count shows that this was done.
    const auto countStillWorks = [&] {
        query.close();
        query.setSql(QStringLiteral("select count(*) from numero"));
        query.open();
        EXPECT_EQ(query.field(0).asInteger(), 1000);
        query.close();
    };
    query.setSql(QStringLiteral("select nada from nenhuma"));
    // The table does not exist, so the error already comes at open() and not while reading.
    EXPECT_ANY_THROW(query.open());
    countStillWorks();
    if (!pg)
        return; // SQLite's division by zero is a null, not an error
    // No ORDER BY: a sort would compute every row before the first batch.
    query.setSql(QStringLiteral("select 1 / (n - 500) from numero"));
    // The division by zero is at n = 500, so this works only while the first batch ends before
    // that row; the loop below then runs into it.
    query.open(); // the first batch is fine
    EXPECT_ANY_THROW({
        while (!query.eof())
            query.next();
    });
    countStillWorks();
}

TEST_P(FetchOnDemand, AnInlineViewWithoutAliasRunsOnBothBackends) {
    query.setSql(
        QStringList{QStringLiteral("SELECT * FROM ("), QStringLiteral("select n as \"Número\" from numero"),
                    QStringLiteral(")"), QStringLiteral("/* Clausula WHERE */"),
                    QStringLiteral("WHERE \"Número\" = '7' "), QStringLiteral("/* Clausula ORDER BY */")});
    query.open();
    EXPECT_EQ(query.field(0).asInteger(), 7);
    // The filter outside the inline view leaves a single row.
    query.next();
    EXPECT_TRUE(query.eof());
}

TEST_P(FetchOnDemand, UpperLowerAndLikeTreatLetterCaseAlike) {
    // The counts follow from the 1000 rows. 'n1%' matches n1, n10 to n19, n100 to n199 and n1000:
    // 1 + 10 + 100 + 1 = 112. 'n_0' matches n10 to n90, which is 9, and '99%' matches 99 and 990
    // to 999, which is 11. n * 1.5 ends in .5 for odd n, which is 500 rows. 'N1%' finds none
    // because LIKE heeds case.
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"select upper('ação é') from numero where n = 1", "AÇÃO É"},
        {"select lower('AÇÃO É') from numero where n = 1", "ação é"},
        {"select count(*) from numero where texto like 'N1%'", "0"},
        {"select count(*) from numero where texto like 'n1%'", "112"},
        {"select count(*) from numero where texto like 'n_0'", "9"},
        // Numbers turn into their text for a text function or LIKE, as on Oracle.
        {"select upper(n) from numero where n = 7", "7"},
        {"select count(*) from numero where n like '99%'", "11"},
        {"select count(*) from numero where lower(n * 1.5) like '%.5'", "500"},
    };
    // These cases are about functions and LIKE, so they run with ordinary reading in place of the
    // fixture's setting.
    query.setFetchOnDemand(false);
    for (const auto& c : cases) {
        query.setSql(QString::fromUtf8(c.sql));
        query.open();
        EXPECT_EQ(query.field(0).asString(), QString::fromUtf8(c.expected)) << c.sql;
    }
}

KESTU_ON_BOTH_BACKENDS(FetchOnDemand);

} // namespace
