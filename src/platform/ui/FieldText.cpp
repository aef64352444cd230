/*
 * Picks the text form of a field by its type.
 */
#include "FieldText.h"

#include "platform/db/Query.h"
#include "platform/i18n/FormatSettings.h"

namespace kestu::ui {

QString fieldText(const db::Field& field) {
    // Tested before the type, so a null of any type gives the empty text.
    if (field.isNull())
        return {};
    const i18n::FormatSettings& format = i18n::FormatSettings::current();
    switch (field.type()) {
    // Integers bypass the format settings: 1234567 stays 1234567, without grouping.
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

} // namespace kestu::ui
