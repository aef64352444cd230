/*
 * Each function here takes the same path: prepare a statement, open it, test for a row, copy one
 * value out. Two use statements from SessionSql, while lookUpValue assembles its text from the
 * caller's pieces and binds only the key.
 */
#include "Companies.h"

#include "SessionSql.h"

#include "platform/i18n/TextCase.h"

#include <QStringList>

namespace kestu::session {

QString companyName(double code) {
    if (code <= 0)
        return QStringLiteral("<Todas>");
    db::Query query;
    sql::prepare(query, sql::kNomeEmpresa);
    query.bindFloat(QStringLiteral("empresa"), code);
    query.open();
    if (query.eof())
        return {};
    return i18n::upperAZ(query.fieldByName(QStringLiteral("NOME")).asString());
}

QVariant lookUpValue(const QString& table, const QString& column, const QString& keyColumn,
                     const QString& condition, const QVariant& key) {
    db::Query query;
    query.setDatabaseName(sql::kDataBase);
    QStringList lines{QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
                      QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" = :1")};
    // The brackets keep an OR inside the condition from undoing the key test: "A = 1 OR B = 2"
    // becomes "key = :1 AND (A = 1 OR B = 2)", so the key must still match.
    if (!condition.isEmpty())
        lines << QStringLiteral("AND (") + condition + u')';
    query.setSql(lines);
    query.bindString(QStringLiteral("1"), key.isNull() ? QString() : key.toString());
    query.open();
    if (query.eof())
        return {};
    return query.field(0).value();
}

QVariant currentCompany() {
    db::Query query;
    sql::prepare(query, sql::kGetEmpresa);
    query.open();
    const db::Field field = query.fieldByName(QStringLiteral("EMPRESA"));
    if (query.eof() || field.isNull())
        return {};
    return QVariant(qint32(field.asInteger()));
}

} // namespace kestu::session
