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

// What a column is, finer than the type its values are delivered as: the width of an integer,
// exact decimals and money apart from floating-point numbers, times and long texts apart from
// short ones. Exports and display texts that treat these apart go by it.
//
// PostgreSQL by the column's type: int2 SmallInt, int4 Integer, int8 and oid LargeInt, bool
// Boolean, float4 and float8 Float, numeric Bcd, money Currency, date Date, timestamp and
// timestamptz DateTime, time and timetz Time, text Memo, bytea Blob, every other type String.
// SQLite by the column's declared type, read as PostgreSQL's names: see SqliteBackend.cpp.
enum class FieldKind {
    Unknown, // no declared type and no value to tell (SQLite)
    String,
    Memo,
    SmallInt,
    Integer, // 32-bit
    LargeInt,
    Boolean,
    Float,
    Currency,
    Bcd,
    Date,
    Time,
    DateTime,
    Blob,
};

// The value type a field of that kind reads as (Null for Unknown: then each value tells).
inline FieldType fieldTypeOf(FieldKind kind) {
    switch (kind) {
    case FieldKind::SmallInt:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::Boolean:
        return FieldType::Integer;
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::Bcd:
        return FieldType::Float;
    case FieldKind::Date:
        return FieldType::Date;
    case FieldKind::DateTime:
        return FieldType::DateTime;
    case FieldKind::String:
    case FieldKind::Memo:
    case FieldKind::Time:
        return FieldType::String;
    case FieldKind::Blob:
        return FieldType::Blob;
    case FieldKind::Unknown:
        break;
    }
    return FieldType::Null;
}

// How a named parameter is bound.
enum class ParamType { Null, Float, Integer, Date, DateTime, String };

struct BoundValue {
    ParamType type = ParamType::Null;
    QVariant value;
};

// Handle of an open connection in the session registry. Never a pointer.
using ConnectionHandle = quint32;

} // namespace kestu::db
