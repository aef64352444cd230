#pragma once

#include "Types.h"

#include <QStringList>

namespace kestu::db {

// One statement in each dialect, side by side where it is used. Texts are lists of lines, as
// queries hold them.
struct SqlText {
    QStringList sqlite;
    QStringList postgres;

    const QStringList& forDialect(Dialect d) const { return d == Dialect::Sqlite ? sqlite : postgres; }
};

} // namespace kestu::db
