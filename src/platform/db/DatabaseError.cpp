/*
 * Carries a database failure with its statement, kind and native code, and judges whether a lost
 * connection is likely to come back, by the code first and by the message's words when there is
 * none.
 */
#include "DatabaseError.h"

#include <algorithm>
#include <iterator>

namespace kestu::db {

// The base class holds the message as UTF-8, so what() must be read with fromUtf8.
DatabaseError::DatabaseError(const QString& message, const QString& statement, Kind kind,
                             const QString& nativeCode)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_statement(statement)
    , m_kind(kind)
    , m_nativeCode(nativeCode) {}

bool isPassingServerLoss(const DatabaseError& error) {
    if (error.kind() != DatabaseErrorKind::Connection)
        return false;
    const QString state = error.nativeCode();
    // SQLSTATE class 08 covers connection exceptions and 57P server shutdown or startup: "57P01"
    // passes, "28P01" does not.
    if (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return true;
    if (!state.isEmpty())
        return false; // a login refused (28…) and the like
    // Failures to connect carry libpq's words only.
    static const char* const passing[] = {
        "Connection refused",
        "No such file or directory",
        "is starting up",
        "is shutting down",
        "in recovery mode",
        "not yet accepting connections",
        "closed the connection",
        "terminating connection",
        "timed out",
        "timeout expired",
        "read-only",
        "hot standby",
        "no connection to the server",
        "could not receive data",
        "could not send data",
    };
    // Lasting refusals are tested first, so a message that also contains a passing phrase such as
    // "timed out" still gives false.
    const QString message = error.message();
    if (message.contains(QLatin1String("authentication"), Qt::CaseInsensitive) ||
        message.contains(QLatin1String("does not exist")))
        return false;
    return std::any_of(std::begin(passing), std::end(passing),
                       [&message](const char* words) { return message.contains(QLatin1String(words)); });
}

} // namespace kestu::db
