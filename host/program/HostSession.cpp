/*
 * Sets up the host's database session and passes named parameters through it as rows of a session
 * table. On PostgreSQL the order on one connection is beginHandOver, writeHandOver, then
 * endHandOver, because the key and the lock taken at the start last only as long as that
 * transaction. On SQLite the first and last do nothing and the rows are plain inserts. The marker
 * put before each name is also what pendingHandOverRows counts by.
 */
#include "HostSession.h"

#include <QRandomGenerator>

namespace kestu::host {

using db::BoundValue;
using db::Dialect;
using db::ParamType;

void prepareHostSession(db::Connection& c, int company) {
    // The company travels as a double; on SQLite the extension keeps it as one and gives it back
    // as a 64-bit integer.
    const BoundValue value{ParamType::Float, double(company)};
    if (c.dialect() == Dialect::Sqlite) {
        c.execute(QStringLiteral("SELECT kestu_set_nls_parameters()"), {});
        c.execute(QStringLiteral("SELECT pkg_kestu_set_empresa(?1)"), std::span(&value, 1));
    } else {
        // Kept, to be set again in each transaction that reads them (a pooler may share the server
        // connection with other clients between transactions).
        const QString nls = QStringLiteral("SELECT kestu.set_nls_parameters()");
        const QString empresa = QStringLiteral("SELECT pkg_kestu.set_empresa($1)");
        c.execute(nls, {});
        c.keepSessionState(QStringLiteral("date format"), nls, {});
        c.execute(empresa, std::span(&value, 1));
        c.keepSessionState(QStringLiteral("company"), empresa, std::span(&value, 1));
    }
}

QList<QPair<QString, QString>> handOverParameters(const QString& url, const QString& user, int language,
                                                  int company) {
    QList<QPair<QString, QString>> rows;
    rows.append({QStringLiteral("SERVER NAME"),
                 url.startsWith(QStringLiteral("sqlite:")) ? url : db::redactedUrl(url)});
    // Without a user this row is left out and the later ones move up: LANGUAGE is then written
    // with n_value 2 instead of 3.
    if (!user.isEmpty())
        rows.append({QStringLiteral("USER NAME"), user});
    rows.append({QStringLiteral("LANGUAGE"), QString::number(language)});
    rows.append({QStringLiteral("DEFAULT COMPANY"), QString::number(company)});
    return rows;
}

void beginHandOver(db::Connection& c) {
    if (c.dialect() != Dialect::Postgres)
        return;
    // Must come first: set_config with true and pg_advisory_xact_lock both end with the
    // transaction, so outside an open one neither would last beyond its own statement.
    c.execute(QStringLiteral("BEGIN"), {});
    // The view kestu.kestu_session shows the rows of the key kestu.session_key holds; the lock
    // keeps kestu.remove_ended_sessions() of other hosts away from them while the transaction runs.
    const BoundValue key{ParamType::String,
                         QString::number(QRandomGenerator::system()->generate64(), 16) +
                             QString::number(QRandomGenerator::system()->generate64(), 16)};
    c.execute(QStringLiteral("SELECT set_config('kestu.session_key', $1, true), "
                             "pg_advisory_xact_lock(1801810804, hashtext($1))"),
              std::span(&key, 1));
}

void endHandOver(db::Connection& c, bool taken) {
    if (c.dialect() == Dialect::Postgres)
        c.execute(taken ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"), {});
}

void writeHandOver(db::Connection& c, const QList<QPair<QString, QString>>& parameters) {
    // On PostgreSQL the rows that ended sessions left behind go first (a database made before there
    // was kestu.remove_ended_sessions() keeps them).
    if (c.dialect() == Dialect::Postgres)
        c.execute(
            QStringLiteral("DO $$ BEGIN IF to_regprocedure('kestu.remove_ended_sessions()') IS NOT NULL "
                           "THEN PERFORM kestu.remove_ended_sessions(); END IF; END $$"),
            {});
    const QString sql =
        c.dialect() == Dialect::Sqlite
            ? QStringLiteral("INSERT INTO kestu_session (name, c_value, n_value) VALUES (?1, ?2, ?3)")
            : QStringLiteral("INSERT INTO kestu.kestu_session (name, c_value, n_value) VALUES ($1, $2, $3)");
    int order = 0;
    for (const auto& [name, value] : parameters) {
        // With a user given, the second pair becomes the name "*BDE*USER NAME" with n_value 2;
        // order is raised before use, so the numbering starts at 1.
        const BoundValue row[] = {{ParamType::String, QStringLiteral("*BDE*") + name},
                                  {ParamType::String, value},
                                  {ParamType::Integer, ++order}};
        c.execute(sql, row);
    }
}

int pendingHandOverRows(db::Connection& c) {
    const QString sql =
        c.dialect() == Dialect::Sqlite
            ? QStringLiteral("SELECT count(*) FROM kestu_session WHERE substr(name, 1, 5) = '*BDE*'")
            : QStringLiteral("SELECT count(*) FROM kestu.kestu_session WHERE substr(name, 1, 5) = '*BDE*'");
    auto cursor = c.execute(sql, {});
    // count(*) without grouping gives exactly one row, even when nothing matches, so there is no
    // empty result to handle.
    cursor->next();
    return int(cursor->toInteger(0));
}

} // namespace kestu::host
