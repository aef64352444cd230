// PostgreSQL wants an alias on every subquery in FROM; the backend gives one to each that has none.

#include "platform/db/Backend.h"

#include <gtest/gtest.h>

using namespace kestu;

namespace {

// An alias goes directly behind the closing parenthesis, before any comment. Subqueries that have
// a name, those after IN, and the parentheses of count(*) stay as they are, and a "(select" or ")"
// inside quotes is not taken for syntax. The numbers run from left to right and start at 1 again
// for each statement.
TEST(PostgresDerivedTables, SubqueriesInFromWithoutAnAliasGetOne) {
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"SELECT * FROM (\nselect 1\n)\n/* Clausula WHERE */\nWHERE x = 1",
         "SELECT * FROM (\nselect 1\n) AS kestu_inline_1\n/* Clausula WHERE */\nWHERE x = 1"},
        {"select * from (select 1) t", "select * from (select 1) t"},
        {"select * from (select 1) as t", "select * from (select 1) as t"},
        {"select * from (select 1) \"T\"", "select * from (select 1) \"T\""},
        {"select * from (select 1)", "select * from (select 1) AS kestu_inline_1"},
        {"select * from ( with a as (select 1) select * from a ) order by 1",
         "select * from ( with a as (select 1) select * from a ) AS kestu_inline_1 order by 1"},
        {"select * from t where x in (select 1)", "select * from t where x in (select 1)"},
        {"select count(*) from t", "select count(*) from t"},
        {"select '(select' from (select ')') join (select 1) on true",
         "select '(select' from (select ')') AS kestu_inline_1 join (select 1) AS kestu_inline_2 on true"},
        {"select * from /* c */ (select 1) -- x\n",
         "select * from /* c */ (select 1) AS kestu_inline_1 -- x\n"},
    };
    // The whole text is compared, so line breaks, blanks and comments must come through unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(db::aliasDerivedTables(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
}

} // namespace
