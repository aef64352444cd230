#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kestu::db {

enum class Dialect { Sqlite, Postgres };

// The type a field is delivered as. SQLite types per value; a text in ISO date or date-time form
// in a column without declared type is delivered as a date or a date-time.
enum class FieldType { Null, Integer, Float, String, Date, DateTime, Blob };

// How a named parameter is bound.
enum class ParamType { Null, Float, Integer, Date, DateTime, String };

struct BoundValue {
    ParamType type = ParamType::Null;
    QVariant value;
};

// Handle of an open connection in the session registry. Never a pointer.
using ConnectionHandle = quint32;

} // namespace kestu::db
