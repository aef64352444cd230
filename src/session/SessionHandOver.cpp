/*
 * Gathers the hand-over rows as text first and deletes them last, so an error while reading leaves
 * the rows in the table.
 */
#include "SessionHandOver.h"

#include "SessionSql.h"

#include <QStringList>

namespace kestu::session {

QString takeHandOverParameters() {
    db::Query query;
    sql::prepare(query, sql::kReadHandOver, QStringLiteral("data_base"));
    query.open();
    QStringList lines;
    const db::Field name = query.fieldByName(QStringLiteral("name"));
    const db::Field value = query.fieldByName(QStringLiteral("c_value"));
    while (!query.eof()) {
        QString parameter = name.asString();
        // A row named "*BDE*LANG" with value "PT" becomes the line "LANG=PT".
        parameter.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        lines << parameter + u'=' + value.asString();
        query.next();
    }
    query.close();
    QString parameters;
    for (const QString& line : lines)
        parameters += line + QStringLiteral("\r\n");
    // The database name given through prepare still holds for this second statement.
    query.setSql(sql::kDeleteHandOver);
    query.execSql();
    return parameters;
}

} // namespace kestu::session
