#include "DatabaseError.h"

namespace kestu::db {

DatabaseError::DatabaseError(const QString& message, const QString& statement, Kind kind,
                             const QString& nativeCode)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_statement(statement)
    , m_kind(kind)
    , m_nativeCode(nativeCode) {}

} // namespace kestu::db
