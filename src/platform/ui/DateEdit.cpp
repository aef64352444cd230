/*
 * Lets a date field be empty by treating its smallest date as no date: Qt shows the special text
 * whenever the value equals the minimum, so clear() only has to set that date.
 */
#include "DateEdit.h"

#include "platform/i18n/FormatSettings.h"

#include <QKeyEvent>
#include <QLineEdit>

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

QDate DateEdit::emptyDate() {
    return QDate(1899, 12, 30);
}

QString DateEdit::emptyMask() const {
    QString mask = displayFormat();
    for (QChar& c : mask)
        if (c.isLetter())
            c = u' ';
    return mask;
}

void DateEdit::setAllowsEmpty(bool allow) {
    if (allow == m_allowsEmpty)
        return;
    m_allowsEmpty = allow;
    // The empty value is the smallest date the field takes; at it the field shows the blank mask.
    if (allow) {
        // The mask is built from the display format in force now, so the format has to be set
        // first, as the constructor does.
        setMinimumDate(emptyDate());
        setSpecialValueText(emptyMask());
    } else {
        setSpecialValueText(QString());
        clearMinimumDate();
    }
}

void DateEdit::clear() {
    if (m_allowsEmpty)
        setDate(emptyDate());
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    // With only part of the text selected, or with a modifier held, the key goes on to Qt's normal
    // editing.
    if (m_allowsEmpty && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        event->modifiers() == Qt::NoModifier && lineEdit()->selectedText() == lineEdit()->text()) {
        clear();
        selectAll();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

} // namespace kestu::ui
