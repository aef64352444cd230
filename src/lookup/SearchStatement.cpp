/*
 * Builds and edits the text of a lookup statement as a list of lines, finding its places by marker
 * comments. statementLayout makes the first version; withSearch and withOrder each take the
 * current lines and return a changed copy, so a search keeps the order line and a new order keeps
 * the search line. applySearch is the one function here that touches a query: it puts the edited
 * lines in and binds the search value.
 */
#include "SearchStatement.h"

#include "platform/db/Query.h"
#include "platform/i18n/TextCase.h"

namespace kestu::lookup {

const QString whereMarker = QStringLiteral("/* Clausula WHERE */");
const QString orderByMarker = QStringLiteral("/* Clausula ORDER BY */");
const QString searchParam = QStringLiteral("kestu_pesquisa");

QStringList statementLayout(const QString& sql, const QString& orderField) {
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), whereMarker,
                      orderByMarker};
    if (!orderField.isEmpty())
        lines.append(QStringLiteral("ORDER BY ") + quotedName(orderField.trimmed()));
    return lines;
}

// The name a"b becomes "a""b", so a quote inside a name cannot end the identifier early.
QString quotedName(const QString& name) {
    QString text = name;
    text.remove(QChar(u'\0'));
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

Predicate predicate(const QString& operatorText, const QString& value) {
    QString v = value.trimmed();
    v.remove(QChar(u'\0'));
    const bool starts = operatorText == QLatin1String("Iniciado");
    const bool ends = operatorText == QLatin1String("Finalizado");
    const bool contains = operatorText == QLatin1String("Contendo");
    // Any other operator text is placed before the parameter as it stands, and the value goes
    // without wildcards or escaping.
    if (!starts && !ends && !contains)
        return {operatorText + QStringLiteral(" :") + searchParam + u' ', v};
    // Doubling belongs to the LIKE forms only, where ESCAPE turns the pair back into one
    // character. With Contendo, a typed a!b is bound as %a!!b%.
    v.replace(QChar(likeEscape), QString(2, QChar(likeEscape)));
    const QString like = QStringLiteral("LIKE :") + searchParam + QStringLiteral(" ESCAPE '") +
                         QChar(likeEscape) + QStringLiteral("' ");
    if (starts)
        return {like, v + u'%'};
    if (ends)
        return {like, u'%' + v};
    return {like, u'%' + v + u'%'};
}

// Searches from the end because the caller's own statement, held in an earlier entry, might
// contain the marker text too.
qsizetype lastMarkerLine(const QStringList& lines, const QString& marker) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].contains(marker))
            return i;
    return -1;
}

// In a fresh layout the markers are at 3 and 4: the first search removes entry 3, then inserts the
// marker at 3 and the search line at 4, which moves the order marker to 5. The next search removes
// entries 3 and 4, so the old search line is replaced and not joined by a second.
Search withSearch(const QStringList& lines, const QString& column, CaseOption caseOption,
                  const QString& operatorText, const QString& value) {
    QStringList out = lines;
    qsizetype where = lastMarkerLine(out, whereMarker);
    const qsizetype order = lastMarkerLine(out, orderByMarker);
    // Without a WHERE marker the search goes in just before the ORDER BY marker, or at the end
    // when that is absent too.
    if (where < 0)
        where = order < 0 ? out.size() : order;
    else if (order > where)
        out.erase(out.begin() + where, out.begin() + order);
    else
        out.removeAt(where);
    QString expression;
    QString compared;
    // Column and value are folded the same way, since folding one side alone would miss matches.
    switch (caseOption) {
    case CaseOption::Upper:
        expression = QStringLiteral("Upper(%1)").arg(quotedName(column));
        compared = i18n::upperAZ(value);
        break;
    case CaseOption::Lower:
        expression = QStringLiteral("Lower(%1)").arg(quotedName(column));
        compared = i18n::lowerAZ(value);
        break;
    case CaseOption::Identical:
        expression = quotedName(column);
        compared = value;
        break;
    }
    const Predicate search = predicate(operatorText, compared);
    out.insert(where, whereMarker);
    out.insert(where + 1, QStringLiteral("WHERE ") + expression + u' ' + search.text);
    return {out, search.value};
}

QStringList withOrder(const QStringList& lines, const QString& fieldName) {
    QStringList out = lines;
    const qsizetype order = lastMarkerLine(out, orderByMarker);
    // Cutting through to the end drops the previous order line along with its marker; with no
    // marker, both lines are simply appended.
    if (order >= 0)
        out.erase(out.begin() + order, out.end());
    out.append(orderByMarker);
    out.append(QStringLiteral("ORDER BY ") + quotedName(fieldName));
    return out;
}

// Changes the statement and the bound value but does not open the query; that is left to the
// caller.
void applySearch(db::Query& query, const QString& column, CaseOption caseOption, const QString& operatorText,
                 const QString& value) {
    const Search search = withSearch(query.sql(), column, caseOption, operatorText, value);
    query.setSql(search.lines);
    query.bindString(searchParam, search.value);
}

// Upper case wins if both flags are set.
CaseOption caseOptionOf(bool upper, bool lower) {
    if (upper)
        return CaseOption::Upper;
    if (lower)
        return CaseOption::Lower;
    return CaseOption::Identical;
}

} // namespace kestu::lookup
