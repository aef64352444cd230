// The report's statements are written twice, once per SQL dialect. Both files of a statement must
// say the same thing: the known ways the dialects spell one idea are brought to one spelling, and
// whatever difference is left is a change that reached one dialect only.

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <cstddef>
#include <gtest/gtest.h>

namespace {

// One spelling of an idea in one dialect, and the spelling both are compared in.
struct Spelling {
    const char* pattern;
    const char* canonical;
};

// SQLite: the host's package routines are functions named package_routine; text casts are CAST;
// string aggregation is GROUP_CONCAT; patterns are GLOB; the day before is date(x, '-1 day').
const Spelling kSqlite[] = {
    {R"(\bpkg_(lote_abate|registro_abate)_(\w+)\()", R"(pkg_\1.\2()"},
    {R"(\bkestu_(date_text)\()", R"(kestu.\1()"},
    {R"(\bCAST\(([\w.]+) AS TEXT\))", R"(\1::text)"},
    {R"(\bGROUP_CONCAT\()", "STRING_AGG("},
    {R"(\bGLOB '([^'*]*)\*([^'*]*)\*')", R"(LIKE '\1%\2%')"},
    {R"(\bGLOB '([^'*]*)\*')", R"(LIKE '\1%')"},
    {R"(\bdate\((:\w+), '-1 day'\))", R"(\1 - 1)"},
};
// PostgreSQL: sorting in byte order is asked for with COLLATE "C" (SQLite's only order).
const Spelling kPostgres[] = {
    {R"( COLLATE "C")", ""},
};

// Both: ascending order puts nulls last on the host's server, which PostgreSQL does by itself and
// SQLite is told; comments and runs of blanks say nothing.
const Spelling kBoth[] = {
    {R"( NULLS LAST)", ""},
    {R"(\s*--.*$)", ""},
    {R"(\s+)", " "},
};

template <std::size_t N> QStringList canonicalLines(const QString& text, const Spelling (&own)[N]) {
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        for (const Spelling& s : own)
            line.replace(QRegularExpression(QString::fromUtf8(s.pattern)), QString::fromUtf8(s.canonical));
        for (const Spelling& s : kBoth)
            line.replace(QRegularExpression(QString::fromUtf8(s.pattern)), QString::fromUtf8(s.canonical));
        lines << line.trimmed();
    }
    return lines;
}

// The first line where the two texts say different things ("" when none).
QString firstDifference(const QString& sqlite, const QString& postgres) {
    const QStringList a = canonicalLines(sqlite, kSqlite);
    const QStringList b = canonicalLines(postgres, kPostgres);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = a.value(i), y = b.value(i);
        if (x != y)
            return QStringLiteral("line %1:\n  sqlite:     %2\n  postgresql: %3").arg(i + 1).arg(x, y);
    }
    return QString();
}

QString read(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

QString statementFile(const char* name, const char* dialect) {
    return qEnvironmentVariable("KESTU_SOURCE_DIR") + QStringLiteral("/src/reports/antemortem/sql/%1.%2.sql")
                                                          .arg(QLatin1String(name), QLatin1String(dialect));
}

TEST(SqlDialects, EachStatementSaysTheSameInBothDialects) {
    for (const char* name : {"Q_Relatorio", "Q_Resumo", "Q_verso"}) {
        SCOPED_TRACE(name);
        const QString sqlite = read(statementFile(name, "sqlite"));
        const QString postgres = read(statementFile(name, "postgresql"));
        ASSERT_FALSE(sqlite.isEmpty());
        EXPECT_EQ(firstDifference(sqlite, postgres), QString())
            << firstDifference(sqlite, postgres).toStdString();
    }
}

// What the comparison must still see: a change made to one dialect only.
TEST(SqlDialects, AChangeToOneDialectOnlyIsFound) {
    const QString sqlite = read(statementFile("Q_Relatorio", "sqlite"));
    const QString postgres = read(statementFile("Q_Relatorio", "postgresql"));
    const struct {
        const char* what;
        QString from;
        QString to;
    } cases[] = {
        {"a column renamed", QStringLiteral("AS PECUARISTA_LOTE"), QStringLiteral("AS PECUARISTA")},
        {"another routine", QStringLiteral("pkg_lote_abate.currais("),
         QStringLiteral("pkg_lote_abate.curral(")},
        {"a length changed", QStringLiteral("1, 300)"), QStringLiteral("1, 250)")},
        {"an order dropped", QStringLiteral("X.CODIGO_EMPRESA, X.NUMERO_LOTE, X.SEQUENCIA"),
         QStringLiteral("X.CODIGO_EMPRESA, X.NUMERO_LOTE")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(postgres.contains(c.from));
        QString changed = postgres;
        changed.replace(c.from, c.to);
        EXPECT_NE(firstDifference(sqlite, changed), QString());
    }
}

} // namespace
