/*
 * Turns numbers, money and date-times into text, and reads typed numbers and dates back, under one
 * shared set of separators and patterns. fieldText() and fieldValueText() take that set from
 * current(), so a change made through its reference shows in later calls. For dates,
 * tryParseDate() takes the order of the parts and their separator from the pattern that
 * setShortDateFormat() stores. Both parsers return false for text they can't read and leave the
 * caller's value untouched.
 */
#include "FormatSettings.h"

#include <QList>
#include <cmath>

namespace kestu::i18n {

FormatSettings& FormatSettings::current() {
    static FormatSettings settings;
    return settings;
}

// Qt reads 'M' as month and 'm' as minute, so "dd/mm/yyyy" is kept as "dd/MM/yyyy", and minutes
// come in as 'n'.
void FormatSettings::setShortDateFormat(const QString& format) {
    QString qt;
    for (const QChar c : format) {
        if (c == u'm')
            qt += u'M';
        else if (c == u'n')
            qt += u'm';
        else
            qt += c;
    }
    shortDateFormat = qt;
}

QString FormatSettings::formatDateTime(const QDateTime& value) const {
    QString text = formatDate(value.date());
    if (value.time() != QTime(0, 0))
        text += u' ' + value.time().toString(longTimeFormat);
    return text;
}

QString FormatSettings::formatFloat(double value) const {
    // Fifteen significant digits drop binary rounding noise, so 0.1 + 0.2 gives "0.3"; from 1e15
    // up, 'g' switches to exponent form, which tryParseFloat() also accepts.
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', decimalSeparator);
    return text;
}

QString FormatSettings::formatCurrency(double value) const {
    QString digits = QString::number(std::abs(value), 'f', currencyDecimals);
    qsizetype point = digits.indexOf(u'.');
    if (point >= 0)
        digits[point] = decimalSeparator;
    else
        point = digits.size();
    // Going from right to left keeps the remaining positions valid after each insertion:
    // 1234567.50 has its point at 7, so separators go in at 4 and then at 1. Stopping before 0
    // keeps "123" from getting a leading one.
    for (qsizetype i = point - 3; i > 0; i -= 3)
        digits.insert(i, thousandSeparator);
    // An amount that rounds to zero has no sign.
    const bool negative = value < 0 && std::round(-value * std::pow(10.0, currencyDecimals)) != 0;
    return (negative ? QStringLiteral("-") : QString()) + currencyString + u' ' + digits;
}

QChar FormatSettings::dateSeparator() const {
    for (const QChar c : shortDateFormat)
        if (!c.isLetter())
            return c;
    return u'/';
}

bool FormatSettings::tryParseFloat(QStringView text, double* value) const {
    text = text.trimmed();
    QString normal;
    int i = 0;
    const int n = int(text.size());
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        normal += text[i++];
    int digits = 0;
    bool separator = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        // isDigit() is also true for the digits of other scripts; the limit keeps to ASCII.
        if (c.isDigit() && c.unicode() < 0x80) {
            normal += c;
            ++digits;
        } else if (c == decimalSeparator && !separator) {
            normal += u'.';
            separator = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        normal += u'e';
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            normal += text[i++];
        int expDigits = 0;
        for (; i < n && text[i].isDigit() && text[i].unicode() < 0x80; ++i, ++expDigits)
            normal += text[i];
        if (expDigits == 0)
            return false;
    }
    // The whole text must be used up, so "12 kg" fails instead of reading as 12.
    if (i != n)
        return false;
    bool ok = false;
    const double v = normal.toDouble(&ok);
    if (!ok)
        return false;
    if (value)
        *value = v;
    return true;
}

bool FormatSettings::tryParseDate(QStringView text, QDate* value) const {
    // The order of day, month and year as the format writes them.
    QList<QChar> order;
    for (const QChar c : shortDateFormat) {
        // Months are stored as 'M', hence the folding to lower case; "dd/MM/yyyy" gives d, m, y.
        const QChar lower = c.toLower();
        if ((lower == u'd' || lower == u'm' || lower == u'y') && !order.contains(lower))
            order.append(lower);
    }
    if (order.size() != 3)
        return false;
    const QList<QStringView> parts = text.trimmed().split(dateSeparator());
    if (parts.size() != 3)
        return false;
    int day = 0, month = 0, year = 0;
    for (int k = 0; k < 3; ++k) {
        const QStringView part = parts[k];
        if (part.isEmpty() || part.size() > 4)
            return false;
        for (const QChar c : part)
            if (!c.isDigit() || c.unicode() >= 0x80)
                return false;
        const int number = part.toInt();
        if (order[k] == u'd') {
            if (part.size() > 2)
                return false;
            day = number;
        } else if (order[k] == u'm') {
            if (part.size() > 2)
                return false;
            month = number;
        } else {
            if (part.size() == 3)
                return false;
            year = number;
            if (part.size() <= 2) {
                // Two-digit years fall within fifty years either side of today.
                const int now = QDate::currentDate().year();
                // With 2024 as the current year the window starts at 1974 and the base is 1900:
                // "74" stays 1974, while "73" gives 1973, falls below the window and becomes 2073.
                year += (now - 50) / 100 * 100;
                if (year < now - 50)
                    year += 100;
            }
        }
    }
    // The ranges of day and month are checked only here, which also turns down 31 February.
    const QDate date(year, month, day);
    if (!date.isValid())
        return false;
    if (value)
        *value = date;
    return true;
}

} // namespace kestu::i18n
