/*
 * Checks how SQL with :name parameters is parsed once and rendered for each dialect, as ?1 for
 * SQLite and $1 for PostgreSQL. Each case holds the source text, both renderings and the expected
 * names, and a single parameterized test compares them all. The position of a name in the list is
 * its slot number less one.
 */
#include "platform/db/SqlTemplate.h"

#include <gtest/gtest.h>

using kestu::db::Dialect;
using kestu::db::SqlTemplate;

namespace {

struct Case {
    const char* sql;
    const char* sqlite;
    const char* postgres;
    // Names stand in order of first appearance and keep their first spelling: :EMP followed by
    // :emp gives the one entry EMP in slot 1, and :DATA takes slot 2.
    QStringList names;
};

class SqlTemplateCases : public ::testing::TestWithParam<Case> {};

TEST_P(SqlTemplateCases, RendersPlaceholdersOnePerName) {
    const Case& c = GetParam();
    const SqlTemplate t = SqlTemplate::parse(QString::fromUtf8(c.sql));
    EXPECT_EQ(t.render(Dialect::Sqlite).toStdString(), c.sqlite);
    EXPECT_EQ(t.render(Dialect::Postgres).toStdString(), c.postgres);
    EXPECT_EQ(t.names(), c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, SqlTemplateCases,
    ::testing::Values(
        Case{"select 1", "select 1", "select 1", {}},
        // every occurrence of a name, in any case, is the one slot
        Case{"where a = DECODE(:EMP,0,a,:emp) and d = :DATA",
             "where a = DECODE(?1,0,a,?1) and d = ?2",
             "where a = DECODE($1,0,a,$1) and d = $2",
             {"EMP", "DATA"}},
        Case{"x = :1", "x = ?1", "x = $1", {"1"}},
        // quoted texts, quoted identifiers, comments and casts are left alone
        Case{"select ':no', \"a:b\", 'it''s :x' from t where y = :y",
             "select ':no', \"a:b\", 'it''s :x' from t where y = ?1",
             "select ':no', \"a:b\", 'it''s :x' from t where y = $1",
             {"y"}},
        Case{"select :a -- :b\n, /* :c */ :a::text",
             "select ?1 -- :b\n, /* :c */ ?1::text",
             "select $1 -- :b\n, /* :c */ $1::text",
             {"a"}},
        Case{"/* Clausula WHERE */\nwhere n = :n",
             "/* Clausula WHERE */\nwhere n = ?1",
             "/* Clausula WHERE */\nwhere n = $1",
             {"n"}},
        // a colon not followed by a name is text
        Case{"select time ': ' || :t", "select time ': ' || ?1", "select time ': ' || $1", {"t"}}));

} // namespace
