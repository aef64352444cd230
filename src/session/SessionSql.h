#pragma once

// The statements of the session module and of the common routines, once per dialect.

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

namespace kestu::session::sql {

// The name of the library's one connection, which the common routines' queries run on. A
// constant expression: the session module's objects made before main() name their connection by it.
inline constexpr QLatin1StringView kDataBase{"Data_Base"};

// Points the query at the database of that name and gives it the text of that database's
// dialect.
inline void prepare(db::Query& query, const db::SqlText& text, const QString& databaseName = kDataBase) {
    query.setDatabaseName(databaseName);
    query.setSql(text);
}

// Date format of the session (DD/MM/YYYY).
inline const db::SqlText kSetNlsParameters{
    {QStringLiteral("SELECT kestu_set_nls_parameters()")},
    {QStringLiteral("SELECT kestu.set_nls_parameters()")},
};

// The session's current company; :empresa bound as a floating-point value.
inline const db::SqlText kSetEmpresa{
    {QStringLiteral("SELECT pkg_kestu_set_empresa(:empresa)")},
    {QStringLiteral("SELECT pkg_kestu.set_empresa(:empresa)")},
};

inline const db::SqlText kGetEmpresa{
    {QStringLiteral("select pkg_kestu_get_empresa() EMPRESA")},
    {QStringLiteral("select pkg_kestu.get_empresa() EMPRESA")},
};

// The session hand-over rows, exactly those whose name begins with the marker (in either
// dialect the comparison is case-sensitive, unlike SQLite's LIKE).
inline const db::SqlText kReadHandOver{
    {QStringLiteral("select * from kestu.kestu_session where substr(name, 1, 5) = '*BDE*' order by n_value")},
    {QStringLiteral("select * from kestu.kestu_session where substr(name, 1, 5) = '*BDE*' order by n_value")},
};

inline const db::SqlText kDeleteHandOver{
    {QStringLiteral("delete from kestu.kestu_session where substr(name, 1, 5) = '*BDE*'")},
    {QStringLiteral("delete from kestu.kestu_session where substr(name, 1, 5) = '*BDE*'")},
};

inline const db::SqlText kNomeEmpresa{
    {QStringLiteral("select RAZAO_SOCIAL NOME from KESTU_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")},
    {QStringLiteral("select RAZAO_SOCIAL NOME from KESTU_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")},
};

// The database server's clock, to the second: SYSDATE is the host database's routine on both
// (kestu_sysdate in the SQLite extension, kestu.sysdate() on PostgreSQL).
inline const db::SqlText kServerClock{
    {QStringLiteral("SELECT kestu_sysdate() \"Data\"")},
    {QStringLiteral("SELECT kestu.sysdate() \"Data\"")},
};

} // namespace kestu::session::sql
