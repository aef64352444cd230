#pragma once

#include "DbExport.h"

#include <QString>
#include <stdexcept>

namespace kestu::db {

// Every failure of the database layer. what() carries the database's own message; statement()
// the first line of the SQL that failed (empty for connection-level failures).
class KESTU_DB_EXPORT DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, const QString& statement = {});

    QString message() const { return m_message; }
    QString statement() const { return m_statement; }

private:
    QString m_message;
    QString m_statement;
};

} // namespace kestu::db
