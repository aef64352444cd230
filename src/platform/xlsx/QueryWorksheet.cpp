/*
 * Copies a query into a worksheet in one forward pass, choosing each cell's type by the kind of
 * its field. The pass starts with first() and leaves the query at its end, so a caller that needs
 * its earlier position must restore it.
 */
#include "QueryWorksheet.h"

#include "Worksheet.h"

#include "platform/db/Query.h"
#include "platform/fieldtext/FieldText.h"
#include "platform/i18n/FormatSettings.h"

namespace kestu::xlsx {

namespace {

QString dateFormat(bool withTime) {
    const i18n::FormatSettings& format = i18n::FormatSettings::current();
    return spreadsheetDateFormat(withTime ? format.shortDateFormat + u' ' + format.longTimeFormat
                                          : format.shortDateFormat);
}

void writeTyped(Worksheet& sheet, int column, int row, const db::Field& field) {
    // Tested before the switch so that no branch converts a null: a null date becomes serial 0.0
    // and keeps its date format.
    const bool null = field.isNull();
    switch (field.kind()) {
    case db::FieldKind::Float:
        sheet.setFloat(column, row, null ? 0.0 : field.asFloat());
        break;
    case db::FieldKind::Integer:
        sheet.setInteger(column, row, null ? 0 : field.asInteger());
        break;
    case db::FieldKind::Date:
        sheet.setDateTime(column, row, null ? 0.0 : dateTimeSerial(field.asDate().startOfDay()),
                          dateFormat(false));
        break;
    case db::FieldKind::DateTime:
        sheet.setDateTime(column, row, null ? 0.0 : dateTimeSerial(field.asDateTime()), dateFormat(true));
        break;
    default:
        sheet.setText(column, row, null ? QString() : i18n::fieldText(field));
        break;
    }
}

} // namespace

void writeQueryRows(Worksheet& sheet, db::Query& query) {
    query.first();
    const int fields = query.fieldCount();
    for (int c = 0; c < fields; ++c)
        sheet.setText(c, 0, query.field(c).displayName());
    // Row 0 holds the titles, so three records fill rows 1 to 3, and a query without records
    // leaves the titles alone.
    for (int r = 1; !query.eof(); query.next(), ++r)
        for (int c = 0; c < fields; ++c)
            writeTyped(sheet, c, r, query.field(c));
}

} // namespace kestu::xlsx
