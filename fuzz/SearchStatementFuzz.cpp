// What a person types into a lookup's search box never becomes statement text: whatever the value,
// the statement is the same as for a plain value, it holds one parameter, and the parameter's
// value is the typed text with only the wildcards the operator adds. A column name (a search
// column or a clicked title) becomes exactly one quoted identifier: the search and order lines
// split into the same tokens as for a plain name, under the rules both dialects share for quoted
// text (no backslash escapes in identifiers, on PostgreSQL whatever standard_conforming_strings
// says), and the identifier reads back as the name.

#include "FuzzMain.h"

#include "lookup/SearchStatement.h"
#include "platform/db/Backend.h"
#include "platform/db/SqlTemplate.h"
#include "platform/i18n/TextCase.h"

namespace {

using namespace kestu::lookup;

struct Token {
    enum Kind { Word, QuotedName, StringLiteral, Parameter, Symbol } kind;
    QString text; // for quoted names and literals, the content read back
    bool operator==(const Token&) const = default;
};

// The line's tokens; a finding when a quoted name or a literal does not end, or when a comment
// starts (nothing the edits write holds one).
QList<Token> tokens(const QString& line) {
    QList<Token> out;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        const QChar c = line[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'"' || c == u'\'') {
            QString inside;
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == c) {
                    if (i + 1 < n && line[i + 1] == c) {
                        inside += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                inside += line[i++];
            }
            if (!closed)
                kestu::fuzz::finding("an unterminated quoted text", line);
            out.append({c == u'"' ? Token::QuotedName : Token::StringLiteral, inside});
        } else if ((c == u'-' && i + 1 < n && line[i + 1] == u'-') ||
                   (c == u'/' && i + 1 < n && line[i + 1] == u'*')) {
            kestu::fuzz::finding("a comment in an edited line", line);
        } else if (c == u':' && i + 1 < n && (line[i + 1].isLetterOrNumber() || line[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < n && (line[j].isLetterOrNumber() || line[j] == u'_'))
                ++j;
            out.append({Token::Parameter, line.mid(i + 1, j - i - 1)});
            i = j;
        } else if (c.isLetterOrNumber() || c == u'_') {
            qsizetype j = i;
            while (j < n && (line[j].isLetterOrNumber() || line[j] == u'_'))
                ++j;
            out.append({Token::Word, line.mid(i, j - i)});
            i = j;
        } else {
            out.append({Token::Symbol, QString(c)});
            ++i;
        }
    }
    return out;
}

// The tokens with every quoted name's content blanked: the shape of the line.
QList<Token> shape(QList<Token> list) {
    for (Token& t : list)
        if (t.kind == Token::QuotedName)
            t.text.clear();
    return list;
}

QString withoutNul(QString text) {
    text.remove(QChar(0));
    return text;
}

// The pattern with its escapes undone; a finding when the escape character stands before anything
// but itself (it would take the wildcard meaning from a % or _ the person typed).
QString unescaped(const QString& pattern) {
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QChar(likeEscape)) {
            if (i + 1 >= pattern.size() || pattern[i + 1] != QChar(likeEscape))
                kestu::fuzz::finding("the escape character changes the next one", pattern);
            ++i;
        }
        out += pattern[i];
    }
    return out;
}

void checkStatementText(const QStringList& lines) {
    const kestu::db::SqlTemplate parsed = kestu::db::SqlTemplate::parse(lines.join(u'\n'));
    if (parsed.names() != QStringList{searchParam})
        kestu::fuzz::finding("the statement's parameters are not the search's one", lines.join(u'\n'));
    const kestu::db::SqlTemplate postgres =
        kestu::db::SqlTemplate::parse(kestu::db::aliasDerivedTables(lines.join(u'\n')));
    if (postgres.names() != QStringList{searchParam})
        kestu::fuzz::finding("the PostgreSQL statement's parameters are not the search's one",
                             lines.join(u'\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    static const QString operators[] = {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                                        QStringLiteral("Contendo"), QStringLiteral("="),
                                        QStringLiteral(">="),       QStringLiteral("<>")};
    const QString& op = operators[data[0] % 6];
    const CaseOption caseOption = CaseOption(data[0] / 6 % 3);
    // The second byte splits the rest into a column name and the typed value.
    const size_t nameSize = std::min<size_t>(data[1], size - 2);
    const QString column = kestu::fuzz::text(data + 2, nameSize);
    const QString value = kestu::fuzz::text(data + 2 + nameSize, size - 2 - nameSize);
    const QStringList layout =
        statementLayout(QStringLiteral("select NOME, CODIGO from T"), QStringLiteral("NOME"));

    // The value: never in the text, always the parameter's value.
    const Search typed = withSearch(layout, QStringLiteral("NOME"), caseOption, op, value);
    const Search plain = withSearch(layout, QStringLiteral("NOME"), caseOption, op, QStringLiteral("x"));
    if (typed.lines != plain.lines)
        kestu::fuzz::finding("the value changed the statement", typed.lines.join(u'\n'));
    checkStatementText(typed.lines);
    QString expected = withoutNul(value.trimmed());
    if (caseOption == CaseOption::Upper)
        expected = kestu::i18n::upperAZ(expected);
    else if (caseOption == CaseOption::Lower)
        expected = kestu::i18n::lowerAZ(expected);
    QString bound = typed.value;
    if (typed.lines.join(u'\n').contains(QLatin1String(" LIKE "))) {
        const bool leading = op != QLatin1String("Iniciado");
        const bool trailing = op != QLatin1String("Finalizado");
        if ((leading && !bound.startsWith(u'%')) || (trailing && !bound.endsWith(u'%')))
            kestu::fuzz::finding("the pattern lacks the operator's wildcard", bound);
        bound = unescaped(bound.mid(leading ? 1 : 0, bound.size() - (leading ? 1 : 0) - (trailing ? 1 : 0)));
    }
    if (bound != expected)
        kestu::fuzz::finding("the bound value is not the typed text", typed.value);

    // The column name: one quoted identifier in the search line and in the order line.
    const Search named = withSearch(layout, column, caseOption, op, value);
    // One search on the layout: the search line follows the WHERE marker, the layout's fourth line.
    // (Found by position: a name may itself hold a marker's text.)
    const qsizetype searchLine = 4;
    const QList<Token> searchTokens = tokens(named.lines.value(searchLine));
    if (shape(searchTokens) != shape(tokens(plain.lines.value(searchLine))))
        kestu::fuzz::finding("the column name changed the search line", named.lines.value(searchLine));
    for (const Token& t : searchTokens)
        if (t.kind == Token::QuotedName && t.text != withoutNul(column))
            kestu::fuzz::finding("the quoted name does not read back as the column", t.text);
    checkStatementText(named.lines);

    const QStringList ordered = withOrder(named.lines, column);
    const QList<Token> orderTokens = tokens(ordered.last());
    const QList<Token> plainOrder = tokens(withOrder(plain.lines, QStringLiteral("NOME")).last());
    if (shape(orderTokens) != shape(plainOrder) || orderTokens.last().text != withoutNul(column))
        kestu::fuzz::finding("the title's name changed the order line", ordered.last());
    if (ordered.mid(0, searchLine + 1) != named.lines.mid(0, searchLine + 1))
        kestu::fuzz::finding("the order edit changed the search", ordered.join(u'\n'));
    return 0;
}
