#pragma once

#include <QString>
#include <stdexcept>

namespace kestu::ui {

// A failure the library tells in its own words: message() is the text the user reads, in the
// suite's language; what() is the technical detail, in English, which the error window keeps for
// "Copiar informações técnicas" instead of showing it.
class UserError : public std::runtime_error {
public:
    UserError(const QString& message, const QString& detail)
        : std::runtime_error(detail.toStdString())
        , m_message(message) {}

    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace kestu::ui
