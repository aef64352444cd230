#pragma once

// How a data field's value becomes text. Without a display format: numbers in their general
// form (up to 15 significant digits, no thousands separator, the session's decimal separator),
// dates in the short date format, strings as they are; a null prints nothing.
//
// Number formats follow the host's notation: sections "positive;negative;zero", '0' a digit
// always printed, '#' a digit printed when significant, '.' the decimal point, ',' anywhere
// before the point turns on thousands separators ("Total:,0"), quoted text literal. Date formats too:
// "dd/mm/yyyy" (m is the month, n the minute).

#include <QString>
#include <QVariant>

namespace kestu::report {

QString formatValue(const QVariant& value, const QString& displayFormat = {});

QString formatNumber(double value, const QString& displayFormat);
QString formatGeneral(double value);

// Whether a field's value is a number (and prints as one).
bool isNumber(const QVariant& value);

} // namespace kestu::report
