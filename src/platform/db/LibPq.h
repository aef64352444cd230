/*
 * Gives the PostgreSQL backend its libpq entry points, each bound to the one library object that
 * library() returns; libpq-fe.h supplies the types and constants. PostgresConnection's constructor
 * looks up PQconnectdbParams through library() before its first libpq call, so that a failed
 * lookup surfaces as a DatabaseError of kind Connection.
 */
#pragma once

// The PostgreSQL client library, loaded when the first PostgreSQL connection is opened (see
// system::SystemLibrary): a run on SQLite never loads it. Calls go through pq::NAME.

#include "platform/system/SystemLibrary.h"

#include <libpq-fe.h>

namespace kestu::db::pq {

// Being inline, the function shares one static object among the source files that include it; it
// is built on the first call, and if its constructor throws, the next call tries again.
inline const system::SystemLibrary& library() {
    // The name carries the ABI number 5, since a plain libpq.so usually comes with the development
    // files alone.
    static const system::SystemLibrary client("libpq.so.5", "libpq5");
    return client;
}

// A libpq function needs its entry here before the backend can call it as pq::NAME.
KESTU_LAZY_FUNCTION(library(), PQclear)
KESTU_LAZY_FUNCTION(library(), PQcmdTuples)
KESTU_LAZY_FUNCTION(library(), PQconnectdbParams)
KESTU_LAZY_FUNCTION(library(), PQconninfo)
KESTU_LAZY_FUNCTION(library(), PQconninfoFree)
KESTU_LAZY_FUNCTION(library(), PQconsumeInput)
KESTU_LAZY_FUNCTION(library(), PQerrorMessage)
KESTU_LAZY_FUNCTION(library(), PQexec)
KESTU_LAZY_FUNCTION(library(), PQfinish)
KESTU_LAZY_FUNCTION(library(), PQfname)
KESTU_LAZY_FUNCTION(library(), PQftype)
KESTU_LAZY_FUNCTION(library(), PQgetResult)
KESTU_LAZY_FUNCTION(library(), PQgetisnull)
KESTU_LAZY_FUNCTION(library(), PQgetlength)
KESTU_LAZY_FUNCTION(library(), PQgetvalue)
KESTU_LAZY_FUNCTION(library(), PQisBusy)
KESTU_LAZY_FUNCTION(library(), PQnfields)
KESTU_LAZY_FUNCTION(library(), PQntuples)
KESTU_LAZY_FUNCTION(library(), PQresultErrorField)
KESTU_LAZY_FUNCTION(library(), PQresultErrorMessage)
KESTU_LAZY_FUNCTION(library(), PQresultStatus)
KESTU_LAZY_FUNCTION(library(), PQsendPrepare)
KESTU_LAZY_FUNCTION(library(), PQsendQuery)
KESTU_LAZY_FUNCTION(library(), PQsendQueryParams)
KESTU_LAZY_FUNCTION(library(), PQsendQueryPrepared)
KESTU_LAZY_FUNCTION(library(), PQsocket)
KESTU_LAZY_FUNCTION(library(), PQstatus)
KESTU_LAZY_FUNCTION(library(), PQtransactionStatus)

} // namespace kestu::db::pq
