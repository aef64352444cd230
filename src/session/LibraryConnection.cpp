#include "LibraryConnection.h"

#include "InstallationSettings.h"
#include "SessionSql.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

namespace kestu::session {

namespace {

// The driver options the stored parameter list carries besides the installation's connection
// settings; the database layer keeps them for the list's owners.
const QStringList kDriverOptions{
    QStringLiteral("NET PROTOCOL=TNS"),      QStringLiteral("OPEN MODE=READ/WRITE"),
    QStringLiteral("SCHEMA CACHE SIZE=8"),   QStringLiteral("LANGDRIVER=BLLT1PT0"),
    QStringLiteral("SQLQRYMODE=SERVER"),     QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
    QStringLiteral("SCHEMA CACHE TIME=-1"),  QStringLiteral("MAX ROWS=-1"),
    QStringLiteral("BATCH COUNT=200"),       QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
    QStringLiteral("SCHEMA CACHE DIR="),     QStringLiteral("ENABLE BCD=FALSE"),
    QStringLiteral("ENABLE INTEGERS=FALSE"), QStringLiteral("LIST SYNONYMS=NONE"),
    QStringLiteral("ROWSET SIZE=20"),        QStringLiteral("BLOBS TO CACHE=6144"),
    QStringLiteral("BLOB SIZE=8192"),
};

// A role name as a quoted identifier. Role names are case-insensitive in the host's
// convention, so the folded (lower-case) name is the one PostgreSQL knows.
QString quotedRole(const QString& name) {
    QString folded = name.toLower();
    folded.replace(u'"', QStringLiteral("\"\""));
    return u'"' + folded + u'"';
}

} // namespace

QStringList libraryConnectionParams(const InstallationSettings& settings) {
    QStringList params;
    params << QStringLiteral("SERVER NAME=") + settings.serverName
           << QStringLiteral("USER NAME=") + settings.userName
           << QStringLiteral("PASSWORD=") + settings.password;
    params << kDriverOptions << QStringLiteral("DEFAULT COMPANY=1");
    return params;
}

void afterLibraryConnect(db::Database& database) {
    db::Query query;
    query.setDatabaseName(database.databaseName());
    const db::Dialect dialect = database.dialect();
    const InstallationSettings settings = InstallationSettings::load();
    // A PostgreSQL role is enabled by membership; the role password of the settings is for
    // servers that ask for one. SQLite has no roles.
    if (dialect == db::Dialect::Postgres && !settings.roleName.isEmpty()) {
        query.setSql(QStringLiteral("SET ROLE ") + quotedRole(settings.roleName));
        try {
            query.execSessionState(QStringLiteral("role"));
        } catch (const db::DatabaseError& e) {
            // The server's words alone do not tell an administrator what to do.
            if (e.kind() != db::DatabaseErrorKind::Permission)
                throw;
            throw e.withMessage(
                QStringLiteral("%1: the database login is not a member of the role %2; an administrator "
                               "grants it with GRANT %2 TO <login> (see the README of the package)")
                    .arg(e.message().trimmed(), settings.roleName.toLower()));
        }
    }
    query.setSql(sql::kSetNlsParameters.forDialect(dialect));
    query.execSessionState(QStringLiteral("date format"));
    bool ok = false;
    double company = database.paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed().toDouble(&ok);
    if (!ok)
        company = 1;
    query.setSql(sql::kSetEmpresa.forDialect(dialect));
    query.bindFloat(QStringLiteral("empresa"), company);
    query.execSessionState(QStringLiteral("company"));
}

} // namespace kestu::session
