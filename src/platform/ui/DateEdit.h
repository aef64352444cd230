#pragma once

#include "Control.h"

#include <QDateEdit>

namespace kestu::ui {

// A date field with a drop-down calendar, showing the date in the current short date format.
// OnChange follows every change of the date.
//
// With AllowEmpty the field can also hold no date: it then shows the blank mask of its format
// ("  /  /    " for dd/MM/yyyy) and holds the empty value, a day far in the past (30/12/1899).
// Delete or Backspace with the whole text selected empties it; a date typed or picked fills it.
class DateEdit : public QDateEdit, public Control {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    static QDate emptyDate();

    bool allowsEmpty() const { return m_allowsEmpty; }
    void setAllowsEmpty(bool allow);
    bool isEmpty() const { return m_allowsEmpty && date() == emptyDate(); }
    // Empties the field (when it may be empty).
    void clear() override;
    // The blank mask of the display format: every letter of the format as a blank.
    QString emptyMask() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_allowsEmpty = false;
};

} // namespace kestu::ui
