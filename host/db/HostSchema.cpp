/*
 * Picks the schema text for the connection's dialect from the program's Qt resources and runs it
 * there as a single script.
 */
#include "HostSchema.h"

#include <QFile>

namespace kestu::host {

namespace {

QString resource(const QString& path) {
    QFile file(path);
    // qFatal ends the process, so a resource that cannot be opened never reaches a caller as a
    // DatabaseError or an empty script.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing resource %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString hostSchemaScript(db::Dialect dialect) {
    if (dialect == db::Dialect::Sqlite)
        return resource(QStringLiteral(":/hostdb/sqlite/schema.sql"));
    return resource(QStringLiteral(":/hostdb/postgresql/schema.sql")) +
           resource(QStringLiteral(":/hostdb/postgresql/packages.sql")) +
           resource(QStringLiteral(":/hostdb/postgresql/oracle_conversions.sql")) +
           resource(QStringLiteral(":/hostdb/postgresql/grants.sql"));
}

void createHostSchema(db::Connection& connection) {
    connection.executeScript(hostSchemaScript(connection.dialect()));
}

} // namespace kestu::host
