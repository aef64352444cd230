/*
 * Checks the text functions behind the lookup dialogs without a dialog or a database.
 * statementLayout wraps the caller's statement as a derived table followed by two marker lines;
 * withSearch and withOrder take such a list of lines and return it with the clause after their
 * marker set or replaced, so calls can be chained in any order. The search value is returned apart
 * from the lines, for binding. The last test covers aliasDerivedTables, which names the unnamed
 * subqueries of a FROM.
 */
#include "lookup/SearchStatement.h"
#include "platform/db/Backend.h"
#include "platform/i18n/TextCase.h"

#include <gtest/gtest.h>

using namespace kestu;
using namespace kestu::lookup;

namespace {

TEST(SearchStatement, PredicatesBindTheTrimmedValueAndEndWithABlank) {
    const QString like = QStringLiteral("LIKE :kestu_pesquisa ESCAPE '!' ");
    const struct {
        const char* op;
        const char* value;
        QString text;
        const char* bound;
    } cases[] = {
        {"Iniciado", " boi ", like, "boi%"},
        {"Finalizado", "boi", like, "%boi"},
        {"Contendo", "d'avila", like, "%d'avila%"},
        {"=", "5", QStringLiteral("= :kestu_pesquisa "), "5"},
        {"<>", "'", QStringLiteral("<> :kestu_pesquisa "), "'"},
        {">=", "", QStringLiteral(">= :kestu_pesquisa "), ""},
        // % and _ stay wildcards; a backslash and the escape character itself match themselves.
        {"Iniciado", "10%_", like, "10%_%"},
        {"Contendo", "KESTU \\ BARRA", like, "%KESTU \\ BARRA%"},
        {"Finalizado", "a!b!", like, "%a!!b!!"},
        {"=", "a!b\\", QStringLiteral("= :kestu_pesquisa "), "a!b\\"},
    };
    // The text holds just the placeholder; the value comes apart, in p.value. The LIKE forms add a
    // % after it, before it or on both sides, so a padded boi with Iniciado binds boi%. They also
    // double the escape character, so a!b! with Finalizado binds %a!!b!!, while = has no ESCAPE
    // and leaves ! alone.
    for (const auto& c : cases) {
        const Predicate p = predicate(QString::fromUtf8(c.op), QString::fromUtf8(c.value));
        EXPECT_EQ(p.text, c.text) << c.op << " " << c.value;
        EXPECT_EQ(p.value, QString::fromUtf8(c.bound)) << c.op << " " << c.value;
    }
    // A NUL character is dropped from the value, so a, NUL, b binds as ab.
    EXPECT_EQ(predicate(QStringLiteral("="), QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b")).value,
              QStringLiteral("ab"));
    EXPECT_EQ(quotedName(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

TEST(SearchStatement, CaseConversionsChangeOnlyTheLettersAToZ) {
    // In ação the a and o change while ç and ã stay, giving AçãO; É is left as it stands.
    EXPECT_EQ(i18n::upperAZ(QStringLiteral("ação Éz")), QStringLiteral("AçãO ÉZ"));
    EXPECT_EQ(i18n::lowerAZ(QStringLiteral("AÇÃO éZ")), QStringLiteral("aÇÃo éz"));
}

TEST(SearchStatement, SearchAndOrderLinesGoAfterTheLastMarkers) {
    // The caller's line break stays inside one list entry, so the markers keep indexes 3 and 4
    // however long the statement is. The order name is trimmed before it is quoted.
    const QStringList layout =
        statementLayout(QStringLiteral("select 1 as x\nfrom dual"), QStringLiteral("  X  "));
    EXPECT_EQ(layout, (QStringList{QStringLiteral("SELECT * FROM ("),
                                   QStringLiteral("select 1 as x\nfrom dual"), QStringLiteral(")"),
                                   whereMarker, orderByMarker, QStringLiteral("ORDER BY \"X\"")}));

    // The line goes in at index 4 and moves the order marker to 5. The value is converted first
    // and wrapped next: a'b becomes A'B, then %A'B%.
    Search search = withSearch(layout, QStringLiteral("Razão"), CaseOption::Upper, QStringLiteral("Contendo"),
                               QStringLiteral("a'b"));
    EXPECT_EQ(
        search.lines.mid(3),
        (QStringList{whereMarker, QStringLiteral("WHERE Upper(\"Razão\") LIKE :kestu_pesquisa ESCAPE '!' "),
                     orderByMarker, QStringLiteral("ORDER BY \"X\"")}));
    EXPECT_EQ(search.value, QStringLiteral("%A'B%"));
    // Feeding the result back in replaces the earlier search line; a second WHERE would make the
    // statement invalid.
    search = withSearch(search.lines, QStringLiteral("x"), CaseOption::Lower, QStringLiteral("="),
                        QStringLiteral("AB"));
    EXPECT_EQ(search.lines.mid(3),
              (QStringList{whereMarker, QStringLiteral("WHERE Lower(\"x\") = :kestu_pesquisa "),
                           orderByMarker, QStringLiteral("ORDER BY \"X\"")}));
    EXPECT_EQ(search.value, QStringLiteral("ab"));
    QStringList lines = withOrder(search.lines, QStringLiteral("y\"z"));
    EXPECT_EQ(lines.mid(5), (QStringList{orderByMarker, QStringLiteral("ORDER BY \"y\"\"z\"")}));
    search = withSearch(lines, QStringLiteral("x"), CaseOption::Identical, QStringLiteral("<"),
                        QStringLiteral("Ab"));
    EXPECT_EQ(search.lines.mid(3), (QStringList{whereMarker, QStringLiteral("WHERE \"x\" < :kestu_pesquisa "),
                                                orderByMarker, QStringLiteral("ORDER BY \"y\"\"z\"")}));
    EXPECT_EQ(search.value, QStringLiteral("Ab"));
}

TEST(SearchStatement, AValueHoldingAMarkerStaysOutOfTheStatement) {
    QStringList lines = statementLayout(QStringLiteral("select 1 as x"));
    // The markers themselves are used as search values. As the value is bound, no extra marker
    // enters the lines; one that did would draw the next clause to the wrong place, since clauses
    // go after the last marker.
    lines =
        withSearch(lines, QStringLiteral("x"), CaseOption::Identical, QStringLiteral("="), whereMarker).lines;
    lines = withSearch(lines, QStringLiteral("x"), CaseOption::Identical, QStringLiteral("="), orderByMarker)
                .lines;
    lines = withOrder(lines, QStringLiteral("x"));
    // Every clause is where it belongs: one search line, one order line, markers only as comments.
    EXPECT_EQ(lines.filter(QStringLiteral("WHERE \"x\"")).size(), 1);
    EXPECT_EQ(lines.last(), QStringLiteral("ORDER BY \"x\""));
    EXPECT_EQ(lines.filter(QStringLiteral("ORDER BY \"x\"")).size(), 1);
}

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
    // An alias goes right after the closing parenthesis of a subquery in FROM or JOIN that has no
    // name, numbered from 1 in each statement. Parentheses inside string literals do not count: in
    // (select ')') the quoted one is passed over and the alias follows the real end. Subqueries
    // after IN and calls such as count(*) stay as they are.
    for (const auto& c : cases)
        EXPECT_EQ(db::aliasDerivedTables(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
}

} // namespace
