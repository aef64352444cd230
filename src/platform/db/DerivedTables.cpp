#include "Backend.h"

namespace kestu::db {

namespace {

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Skips blanks and comments from i; returns the position of the next token.
qsizetype skipBlanks(const QString& sql, qsizetype i) {
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return i;
}

QString wordAt(const QString& sql, qsizetype i) {
    qsizetype j = i;
    while (j < sql.size() && isWordChar(sql[j]))
        ++j;
    return sql.mid(i, j - i).toUpper();
}

} // namespace

// PostgreSQL before release 16 refuses a subquery in FROM without an alias ("subquery in FROM must
// have an alias"); Oracle, SQLite and PostgreSQL 16 take it. So that a statement can wrap another
// one as an inline view in every dialect, each such subquery gets an alias of its own here, as
// release 16 does itself. Only parentheses that follow FROM or JOIN and start with SELECT, WITH or
// VALUES count; strings, quoted names and comments are skipped.
QString aliasDerivedTables(const QString& sql) {
    static const QStringList noAlias{
        QStringLiteral("WHERE"),   QStringLiteral("GROUP"),     QStringLiteral("HAVING"),
        QStringLiteral("ORDER"),   QStringLiteral("LIMIT"),     QStringLiteral("OFFSET"),
        QStringLiteral("UNION"),   QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
        QStringLiteral("WINDOW"),  QStringLiteral("FETCH"),     QStringLiteral("FOR"),
        QStringLiteral("JOIN"),    QStringLiteral("INNER"),     QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),   QStringLiteral("FULL"),      QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"), QStringLiteral("ON"),        QStringLiteral("USING")};
    std::vector<bool> stack; // per open parenthesis: a subquery in FROM
    std::vector<qsizetype> insertAfter;
    QString lastWord;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
            lastWord.clear();
        } else if (c.isSpace() || sql.mid(i, 2) == QLatin1String("--") ||
                   sql.mid(i, 2) == QLatin1String("/*")) {
            i = skipBlanks(sql, i); // the last word stays: FROM /* … */ (SELECT …)
        } else if (c == u'(') {
            const qsizetype next = skipBlanks(sql, i + 1);
            const QString first = wordAt(sql, next);
            const bool derived = (lastWord == QLatin1String("FROM") || lastWord == QLatin1String("JOIN")) &&
                                 (first == QLatin1String("SELECT") || first == QLatin1String("WITH") ||
                                  first == QLatin1String("VALUES"));
            stack.push_back(derived);
            lastWord.clear();
            ++i;
        } else if (c == u')') {
            if (!stack.empty()) {
                if (stack.back()) {
                    const qsizetype next = skipBlanks(sql, i + 1);
                    const QString word = next < n && isWordChar(sql[next]) ? wordAt(sql, next) : QString();
                    if (next == n || (word.isEmpty() && sql[next] != u'"') || noAlias.contains(word))
                        insertAfter.push_back(i + 1);
                }
                stack.pop_back();
            }
            lastWord.clear();
            ++i;
        } else if (isWordChar(c)) {
            lastWord = wordAt(sql, i);
            i += lastWord.size();
        } else {
            lastWord.clear();
            ++i;
        }
    }
    if (insertAfter.empty())
        return sql;
    QString out = sql;
    int number = int(insertAfter.size());
    for (auto it = insertAfter.rbegin(); it != insertAfter.rend(); ++it)
        out.insert(*it, QStringLiteral(" AS kestu_inline_%1").arg(number--));
    return out;
}

} // namespace kestu::db
