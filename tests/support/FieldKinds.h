#pragma once

// A table with one column of every field kind, written once with PostgreSQL's type names (SQLite
// reads its declared types by the same names): a row of values, a row of nulls and a row with
// only an exact decimal of more digits than a double holds.

#include "platform/db/Types.h"

#include <QString>
#include <QStringList>
#include <array>

namespace kestu::test {

struct KindColumn {
    const char* name;
    const char* type;
    db::FieldKind kind;
};

inline constexpr std::array<KindColumn, 14> kindColumns{{
    {"pequeno", "smallint", db::FieldKind::SmallInt},
    {"inteiro", "integer", db::FieldKind::Integer},
    {"grande", "bigint", db::FieldKind::LargeInt},
    {"ativo", "boolean", db::FieldKind::Boolean},
    {"simples", "real", db::FieldKind::Float},
    {"peso", "double precision", db::FieldKind::Float},
    {"valor", "numeric(20, 2)", db::FieldKind::Bcd},
    {"preco", "money", db::FieldKind::Currency},
    {"abate", "date", db::FieldKind::Date},
    {"chegada", "timestamp", db::FieldKind::DateTime},
    {"hora", "time", db::FieldKind::Time},
    {"obs", "text", db::FieldKind::Memo},
    {"raca", "varchar(20)", db::FieldKind::String},
    {"foto", "bytea", db::FieldKind::Blob},
}};

inline QString kindsTableScript() {
    QStringList columns;
    for (const KindColumn& c : kindColumns)
        columns.append(QString::fromLatin1(c.name) + u' ' + QString::fromLatin1(c.type));
    return QStringLiteral("create table tipos (ordem integer, %1);"
                          "insert into tipos values (1, 7, 42, 9007199254740993, true, 2.5, 480.5, 1234.50,"
                          " -1234.5, '2026-12-15', '2026-12-15 06:30:00', '06:30:00', 'linha longa', 'Boi',"
                          " null);"
                          "insert into tipos (ordem) values (2);"
                          "insert into tipos (ordem, valor) values (3, 12345678901234.56);")
        .arg(columns.join(QStringLiteral(", ")));
}

} // namespace kestu::test
