#include "FieldText.h"

#include "platform/db/Query.h"
#include "platform/i18n/FormatSettings.h"

namespace kestu::i18n {

namespace {

// An exact decimal as the database wrote it ("1234.5600"), with the decimal separator and without
// the zeros that end its fraction: the digits a double would lose stay. A value in exponent form
// goes through the floating-point text.
QString decimalText(const db::Field& field, const FormatSettings& format) {
    QString text = field.asString().trimmed();
    bool plain = !text.isEmpty();
    for (const QChar c : std::as_const(text))
        plain = plain && (c.isDigit() || c == u'.' || c == u'-' || c == u'+');
    if (!plain)
        return format.formatFloat(field.asFloat());
    if (text.startsWith(u'+'))
        text.remove(0, 1);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        text.replace(u'.', format.decimalSeparator);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

// A time of day under the long time format; a text that is no time ("24:00:00") as it is.
QString timeText(const db::Field& field, const FormatSettings& format) {
    const QString text = field.asString();
    const QTime time = QTime::fromString(text.left(8), QStringLiteral("HH:mm:ss"));
    return time.isValid() ? time.toString(format.longTimeFormat) : text;
}

} // namespace

QString fieldText(const db::Field& field) {
    if (field.isNull())
        return {};
    const FormatSettings& format = FormatSettings::current();
    switch (field.kind()) {
    case db::FieldKind::Boolean:
        return field.asInteger() ? QStringLiteral("True") : QStringLiteral("False");
    case db::FieldKind::Currency:
        return format.formatCurrency(field.asFloat());
    case db::FieldKind::Bcd:
        return decimalText(field, format);
    case db::FieldKind::Time:
        return timeText(field, format);
    default:
        break;
    }
    switch (field.type()) {
    case db::FieldType::Integer:
        return QString::number(field.asInteger());
    case db::FieldType::Float:
        return format.formatFloat(field.asFloat());
    case db::FieldType::Date:
        return format.formatDate(field.asDate());
    case db::FieldType::DateTime:
        return format.formatDateTime(field.asDateTime());
    default:
        return field.asString();
    }
}

QString fieldValueText(const db::Field& field) {
    if (!field.isNull() && field.kind() == db::FieldKind::Currency)
        return FormatSettings::current().formatFloat(field.asFloat());
    return fieldText(field);
}

} // namespace kestu::i18n
