#pragma once

#include <QString>

namespace kestu::db {
class Field;
}

namespace kestu::i18n {

// A field's value as a grid shows it and as exports write it when they write text: numbers and
// dates under the current format settings, a date-time without its time at midnight, a Boolean
// as "True" or "False", money with the currency string and its decimals, an exact decimal with
// every digit the database gave, a null as the empty text.
QString fieldText(const db::Field& field);

// The field's value as text without display formatting: as fieldText(), but money as a plain
// number ("1234,5"), so that it reads back as one.
QString fieldValueText(const db::Field& field);

} // namespace kestu::i18n
