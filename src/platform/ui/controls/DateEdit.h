#pragma once

#include <QByteArray>

#include "platform/ui/Control.h"

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QToolButton;

namespace kestu::ui {

class Form;
struct DescriptionValue;

// A masked date field with a drop-down calendar. The text always has the shape of the current
// short date format with two-digit day and month and a four-digit year ("dd/mm/yyyy"): typed
// digits fill it from the caret, left to right, over the separators; Backspace and Delete blank
// digits; a click puts the caret where it lands; Tab leaves in one press, and arriving by Tab (or
// Enter) selects the whole date, so that typing replaces it. Up and Down step the
// day, month or year under the caret (an empty field takes today). Alt+Down or F4, or the button
// at the right, open the calendar on the field's date, or on today when there is none.
//
// A day or month of one digit followed by its separator ("1/1/2026") takes a leading zero.
//
// A text that is no date (incomplete, or a day the calendar does not have, such as 31/02) is
// never turned into another date: it stays as typed, and leaving the field shows one message and
// keeps the focus in it (exitControl() is false), so a window's click guard stops there. So does
// a date with a section the typing began to write from its start, or ran on into from the section
// before, and left with old digits behind (a click in the month and "11" typed making 18/12/2026
// into 18/11/1026); a digit typed inside a section mends it and is taken as it is.
//
// With AllowEmpty the field may also hold no date: it then shows the blank mask ("  /  /    ")
// and its value is the empty value, a day far in the past (30/12/1899). Without it a blank field
// is no date either. OnChange follows every change of the text.
class DateEdit : public QLineEdit, public Control {
    Q_OBJECT
public:
    // Sets a property its window description gives (see ComponentKinds.h); false when the
    // control has no such property.
    static bool setDescribed(Form& form, QObject* component, const QByteArray& property,
                             const DescriptionValue& value);

    // What the text holds.
    enum class State { Empty, Valid, Invalid };

    explicit DateEdit(QWidget* parent = nullptr);

    static QDate emptyDate();

    bool allowsEmpty() const { return m_allowsEmpty; }
    void setAllowsEmpty(bool allow);

    // The text as shown, blanks included ("  /  /    " when empty).
    QString text() const { return displayText(); }
    State state() const;
    bool isEmpty() const { return m_allowsEmpty && state() == State::Empty; }
    // The date the text holds; the empty value when it holds none and may be empty; a null date
    // when the text is no date.
    QDate date() const;
    // Shows a date. A null date or the empty value empties the field (when it may be empty).
    void setDate(const QDate& date);
    // Empties the field (when it may be empty).
    void clear();
    // The blank mask of the format: every digit position a blank.
    QString emptyMask() const;
    // The format of the text, a Qt date pattern such as "dd/MM/yyyy".
    QString displayFormat() const { return m_format; }
    // What leaving the field with the present text says (empty when the text may stay).
    QString refusal() const;

    // Opens the drop-down calendar.
    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }

    bool exitControl() override;

    // The fixed-width pattern and the input mask for a short date format in any width ("d/M/yy"
    // gives "dd/MM/yyyy" and "99/99/9999").
    static QString fixedWidthFormat(const QString& shortDateFormat);
    static QString inputMaskFor(const QString& fixedFormat);

signals:
    void dateChanged(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void stepSection(int steps);
    // Notes where a typed digit lands, to tell a section the typing began to write anew (from its
    // start, or running on from the section before) and left half-written.
    void noteTypedDigit();
    // The separator typed after a day or month of one digit; false when it is not that.
    bool completeSection(QChar separator);
    void placeButton();
    void textWasChanged();

    QString m_format;
    bool m_allowsEmpty = false;
    QDate m_lastValue;
    QToolButton* m_button = nullptr;
    QWidget* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    bool m_refocus = false; // the exit step refused while the focus was moving away
    int m_lastTyped = -1;   // where the last digit typed landed
    int m_partlyTyped = 0;  // the sections (bits, in the format's order) typing left half-written
};

} // namespace kestu::ui
