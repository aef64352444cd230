#pragma once

#include <QString>

namespace kestu::db {
class Field;
}

namespace kestu::ui {

// A field's value as a grid shows it and as exports write it when they write text: numbers and
// dates under the current format settings, a date-time without its time at midnight, a null as
// the empty text.
QString fieldText(const db::Field& field);

} // namespace kestu::ui
