#pragma once

#include "DbExport.h"
#include "Types.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kestu::db {

// A statement with named parameters (":NAME") split into text and parameter slots. Every
// occurrence of a name (compared without regard to case) refers to one slot; quoted strings,
// quoted identifiers, comments and PostgreSQL "::" casts are left alone.
class KESTU_DB_EXPORT SqlTemplate {
public:
    static SqlTemplate parse(const QString& sql);

    // The statement with positional placeholders of the dialect: ?1, ?2 … or $1, $2 …
    QString render(Dialect dialect) const;

    // Distinct parameter names in slot order, as first written.
    const QStringList& names() const { return m_names; }

private:
    struct Piece {
        QString text; // literal SQL, or empty for a parameter reference
        int slot = -1;
    };
    std::vector<Piece> m_pieces;
    QStringList m_names;
};

} // namespace kestu::db
