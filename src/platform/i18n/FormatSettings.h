#pragma once

#include <QDate>
#include <QString>

namespace kestu::i18n {

// The process-wide formatting settings every date, number and time the library turns into text
// with the default settings goes through. The library sets the short date format at load.
struct FormatSettings {
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy"); // Qt pattern
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.';

    static FormatSettings& current();

    // Sets the short date format from the host's notation ("dd/mm/yyyy": m is month, n minute).
    void setShortDateFormat(const QString& format);
    QString formatDate(const QDate& date) const { return date.toString(shortDateFormat); }
};

} // namespace kestu::i18n
