#include "DateEdit.h"

#include "platform/i18n/FormatSettings.h"

namespace kestu::ui {

DateEdit::DateEdit(QWidget* parent)
    : QDateEdit(parent)
    , Control(this) {
    resize(121, 21);
    setCalendarPopup(true);
    setDisplayFormat(i18n::FormatSettings::current().shortDateFormat);
    setDate(QDate::currentDate());
    connect(this, &QDateEdit::dateChanged, this, [this] { fireGuarded("OnChange"); });
}

} // namespace kestu::ui
