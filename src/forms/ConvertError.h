#pragma once

#include <QString>
#include <stdexcept>

namespace kestu::forms {

// A text that should have been a number and is not (or is out of the number's range), as a
// window's handler converts it; it reaches the application's exception handler with its message.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const QString& message)
        : std::runtime_error(message.toStdString()) {}

    // The error of a text that is no 32-bit integer.
    static ConvertError notAnInteger(const QString& text) {
        return ConvertError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    }
};

} // namespace kestu::forms
