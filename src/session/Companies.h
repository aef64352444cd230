#pragma once

// Look-ups in the host's database on the library's connection: company names, the session's
// current company, a single value of a table. Each runs its own query and releases it before
// returning; database errors reach the caller as exceptions.

#include <QString>
#include <QVariant>

namespace kestu::session {

// The company's name in capitals (only a–z are raised), "<Todas>" for a code of 0 or less, the
// empty text when there is no such company.
QString companyName(double code);

// The value of column in the row of table whose key column equals key (bound as text, null as
// the empty text), with an extra condition when not empty; null without a row. Table, column and
// condition are fixed texts of the caller, never user input.
QVariant lookUpValue(const QString& table, const QString& column, const QString& keyColumn,
                     const QString& condition, const QVariant& key);

// The session's current company (a 32-bit integer; null when the session has none).
QVariant currentCompany();

} // namespace kestu::session
