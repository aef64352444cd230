#pragma once

#include <QString>
#include <stdexcept>

namespace kestu::ui {

// A window description that cannot be read or applied. The message starts with the description
// file and the line, as "F_Print_Form5.window:12: unknown property 'Captoin' of a BarButton".
class DescriptionError : public std::runtime_error {
public:
    DescriptionError(const QString& file, int line, const QString& message)
        : std::runtime_error((line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message)
                                       : QStringLiteral("%1: %2").arg(file, message))
                                 .toStdString())
        , m_file(file)
        , m_line(line) {}

    const QString& file() const { return m_file; }
    int line() const { return m_line; }

private:
    QString m_file;
    int m_line;
};

} // namespace kestu::ui
