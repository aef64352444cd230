/*
 * Runs the clock statement on a query local to the call and reads its one row.
 */
#include "ServerClock.h"

#include "SessionSql.h"

namespace kestu::session {

QDateTime serverDateTime() {
    db::Query query;
    sql::prepare(query, sql::kServerClock);
    query.open();
    return query.fieldByName(QStringLiteral("Data")).asDateTime();
}

} // namespace kestu::session
