#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kestu::i18n {

// The process-wide formatting settings every date, number and time the library turns into text
// with the default settings goes through. The library sets the short date format at load.
struct FormatSettings {
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy"); // Qt pattern
    QString longTimeFormat = QStringLiteral("HH:mm:ss");    // Qt pattern
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.';
    QString currencyString = QStringLiteral("R$");
    int currencyDecimals = 2;

    static FormatSettings& current();

    // Sets the short date format from the host's notation ("dd/mm/yyyy": m is month, n minute).
    void setShortDateFormat(const QString& format);
    QString formatDate(const QDate& date) const { return date.toString(shortDateFormat); }
    // The date, followed by the time when the time of day is not midnight.
    QString formatDateTime(const QDateTime& value) const;
    // Up to 15 significant digits with the decimal separator and no thousands separators.
    QString formatFloat(double value) const;
    // An amount of money: the currency string, a blank, thousands separators and the currency's
    // decimals ("R$ 1.234,50", "-R$ 0,05").
    QString formatCurrency(double value) const;

    // The separator between the parts of a short date ('/' in "dd/MM/yyyy").
    QChar dateSeparator() const;

    // Reads a number written with the decimal separator: optional sign, digits with at most one
    // separator, optional exponent, blanks around; no thousands separators. False otherwise.
    bool tryParseFloat(QStringView text, double* value) const;
    // Reads a date written as the short date format orders its parts (day, month, year with the
    // date separator between them; one- or two-digit day and month, two- or four-digit year).
    // The whole text must be the date: a text with a time of day is not one.
    bool tryParseDate(QStringView text, QDate* value) const;
};

} // namespace kestu::i18n
