/*
 * Formats field values as printed text. formatValue chooses by the type of the value: numbers go
 * through formatNumber, which picks a section of the display format for the sign and lets
 * applySection lay out the digits, while dates go through the format settings. Separators and the
 * default date format come from the current settings; null values and numbers that are not finite
 * give an empty string.
 */
#include "DisplayFormat.h"

#include "platform/i18n/FormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace kestu::report {

namespace {

const i18n::FormatSettings& settings() {
    return i18n::FormatSettings::current();
}

// Splits a number format into its sections at ';' outside quotes.
QStringList sections(const QString& format) {
    // There is at least one section, even for an empty format, so formatNumber can take the first
    // unchecked. Quotes are kept, as applySection has to read them again: `0;"a;b"` gives `0` and
    // `"a;b"`.
    QStringList out;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            current += c;
        } else if (c == u';') {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

QString groupThousands(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A separator goes where the digits still to come are a multiple of three: "1234567" is
        // split before the 2 and the 5. The test for i > 0 keeps "123456" from starting with one.
        if (i > 0 && (n - i) % 3 == 0)
            out += settings().thousandSeparator;
        out += digits[i];
    }
    return out;
}

// One section applied to a value that is not negative.
QString applySection(double value, const QString& section) {
    // First the section is read into counts of placeholders and the literal text around them, then
    // the number is built from those. With `#,##0.00`, 1234.5 has one required integer digit, two
    // required decimals and grouping, and becomes 1234.50 with a thousands separator after the 1.
    QString prefix, suffix;
    int intZeros = 0, fracZeros = 0, fracHashes = 0;
    bool seenDigit = false, afterPoint = false, thousands = false, digitsDone = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenDigit ? suffix : prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if ((c == u'0' || c == u'#') && !digitsDone) {
            seenDigit = true;
            if (afterPoint)
                (c == u'0' ? fracZeros : fracHashes)++;
            else if (c == u'0')
                ++intZeros;
        } else if (c == u'.' && !afterPoint && !digitsDone) {
            afterPoint = true;
            seenDigit = true;
        } else if (c == u',' && !afterPoint && !digitsDone) {
            // Anywhere before the decimal point, also ahead of the first digit ("Total:,0").
            thousands = true;
        } else {
            // The first unquoted literal after the digits closes the pattern; a later '0' or '#'
            // is then printed as it stands.
            if (seenDigit)
                digitsDone = true;
            (seenDigit ? suffix : prefix) += c;
        }
    }
    // A section of literals alone prints just them, without the value.
    if (!seenDigit)
        return prefix + suffix;
    const int decimals = fracZeros + fracHashes;
    // Rounded to the most decimals allowed, with '.' as the point whatever the settings, which the
    // split below relies on.
    QString number = QString::number(value, 'f', decimals);
    QString intPart = number, fracPart;
    if (const qsizetype point = number.indexOf(u'.'); point >= 0) {
        intPart = number.left(point);
        fracPart = number.mid(point + 1);
    }
    // Decimals asked for with '#' vanish when they are trailing zeros: with `0.0#`, 2.5 goes from
    // "2.50" to "2.5", and 2 stops at "2.0".
    while (fracPart.size() > fracZeros && fracPart.endsWith(u'0'))
        fracPart.chop(1);
    // `#.00` prints 0.5 without its leading zero, and `#` prints zero as nothing.
    if (intPart == u"0" && intZeros == 0)
        intPart.clear();
    while (intPart.size() < intZeros)
        intPart.prepend(u'0');
    // After the padding, so that filled-in zeros are grouped too: 7 in `0,000` has its separator
    // after the first zero.
    if (thousands)
        intPart = groupThousands(intPart);
    QString text = intPart;
    if (!fracPart.isEmpty())
        text += settings().decimalSeparator + fracPart;
    return prefix + text + suffix;
}

} // namespace

// A number without a finite value (an infinite or undefined travel time, say) has no printed form
// on a form: it prints blank, as a null does, never "inf" or "nan".
QString formatGeneral(double value) {
    if (!std::isfinite(value))
        return {};
    // Catches negative zero as well, which would print as "-0".
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', settings().decimalSeparator);
    return text;
}

QString formatNumber(double value, const QString& displayFormat) {
    if (!std::isfinite(value))
        return {};
    if (displayFormat.isEmpty())
        return formatGeneral(value);
    const QStringList parts = sections(displayFormat);
    // The negative section gets the magnitude and must show the sign itself: `0.00;(0.00)` prints
    // -3.5 as (3.50).
    if (value < 0 && parts.size() >= 2 && !parts[1].isEmpty())
        return applySection(-value, parts[1]);
    if (value == 0 && parts.size() >= 3 && !parts[2].isEmpty())
        return applySection(0, parts[2]);
    // The fallback for a missing or empty section; the minus goes ahead of any literal prefix, so
    // `$0` prints -5 as "-$5".
    const QString text = applySection(std::fabs(value), parts[0]);
    // A negative value that rounds to zero prints without a sign.
    if (value < 0 && std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'1' && c <= u'9'; }))
        return u'-' + text;
    return text;
}

// Goes by the stored type, so a string of digits is no number.
bool isNumber(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString formatValue(const QVariant& value, const QString& displayFormat) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Printed directly, since formatGeneral would cut long integers to fifteen digits.
        if (displayFormat.isEmpty())
            return QString::number(value.toLongLong());
        return formatNumber(value.toDouble(), displayFormat);
    case QMetaType::Double:
    case QMetaType::Float:
        return formatNumber(value.toDouble(), displayFormat);
    case QMetaType::QDate: {
        if (displayFormat.isEmpty())
            return settings().formatDate(value.toDate());
        // A local copy takes the display format as its date format, leaving the shared settings
        // unchanged.
        i18n::FormatSettings custom;
        custom.setShortDateFormat(displayFormat);
        return custom.formatDate(value.toDate());
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        QString text = settings().formatDate(dt.date());
        // Midnight counts as having no time, and the date stands alone.
        if (dt.time() != QTime(0, 0))
            text += u' ' + dt.time().toString(QStringLiteral("hh:mm:ss"));
        return text;
    }
    default:
        return value.toString();
    }
}

} // namespace kestu::report
