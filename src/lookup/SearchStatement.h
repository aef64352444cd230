#pragma once

// The statement a lookup dialog runs: the caller's SELECT wrapped as an inline view, with marker
// lines where the search and order clauses go, and the edits a search and a title click make.
//
// After a call opens, the statement's lines are, one list entry each:
//
//   SELECT * FROM (
//   <the caller's statement, as given; it may hold line breaks of its own>
//   )
//   /* Clausula WHERE */
//   <the search line, once a search ran>
//   /* Clausula ORDER BY */
//   <the order line, when there is an order>
//
// Outer clauses can name the caller's column aliases whatever the caller's statement holds.
// A line counts as a marker when it contains the marker text; of several, the last one counts.
//
// What the user types reaches the statement only as the one string literal of the search line
// (single quotes doubled) and column names only as quoted names (double quotes doubled).

#include <QString>
#include <QStringList>

namespace kestu::db {
class Query;
}

namespace kestu::lookup {

// The style of a lookup call: a plain list, or a list with the search panel.
enum pgStyle { pgSingle, pgWordSearch };

// How the search compares letter case.
enum class CaseOption {
    Upper,     // Upper(column) against the value with a–z made upper case
    Lower,     // Lower(column) against the value with A–Z made lower case
    Identical, // the column against the value as typed
};

extern const QString whereMarker;   // "/* Clausula WHERE */"
extern const QString orderByMarker; // "/* Clausula ORDER BY */"
extern const QString searchParam;   // the search line's parameter, "kestu_pesquisa"

// The escape character of the LIKE forms. Not the backslash: a backslash in a literal of the
// statement would read differently with standard_conforming_strings off, and as LIKE's default
// escape it would stop a typed backslash from matching itself.
inline constexpr char16_t likeEscape = u'!';

// A search predicate: its text, which names searchParam, and the value to bind to it.
struct Predicate {
    QString text;
    QString value;
};

// A search: the statement's new lines and the value to bind to searchParam.
struct Search {
    QStringList lines;
    QString value;
};

// The statement layout for a caller's statement; with an order field, the order line on that
// name (without leading and trailing blanks).
QStringList statementLayout(const QString& sql, const QString& orderField = {});

// The predicate for an operator text and a value, ending with one blank. For "Iniciado",
// "Finalizado" and "Contendo" the text is "LIKE :kestu_pesquisa ESCAPE '!' " and the value the
// pattern v%, %v or %v%, in which % and _ keep their wildcard meaning and every other character,
// the escape character included, matches itself; otherwise the text is the operator, a blank and
// the parameter, and the value is v. The value is trimmed; NUL characters, which no database
// text can hold, are dropped.
Predicate predicate(const QString& operatorText, const QString& value);
// A name as a quoted identifier, double quotes inside it doubled.
QString quotedName(const QString& name);

// The statement with its search line replaced: the lines from the (last) WHERE marker up to the
// (last) ORDER BY marker go, and the marker comes back followed by the search line on a column;
// with the value to bind to searchParam.
Search withSearch(const QStringList& lines, const QString& column, CaseOption caseOption,
                  const QString& operatorText, const QString& value);
// Puts the search into the query (withSearch on its statement, the value bound to searchParam).
void applySearch(db::Query& query, const QString& column, CaseOption caseOption, const QString& operatorText,
                 const QString& value);
// The case option the lookup windows' two radio buttons choose: upper case, lower case, or neither
// (the text as typed).
CaseOption caseOptionOf(bool upper, bool lower);
// The statement ordered by a field name: the ORDER BY marker and everything after it go, and the
// marker comes back followed by "ORDER BY" and the quoted name. Always ascending.
QStringList withOrder(const QStringList& lines, const QString& fieldName);

// The position of the last line that contains a marker; -1 when none does.
qsizetype lastMarkerLine(const QStringList& lines, const QString& marker);

} // namespace kestu::lookup
