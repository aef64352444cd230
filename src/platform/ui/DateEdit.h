#pragma once

#include "Control.h"

#include <QDateEdit>

namespace kestu::ui {

// A date field with a drop-down calendar, showing the date in the current short date format.
// OnChange follows every change of the date.
class DateEdit : public QDateEdit, public Control {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
};

} // namespace kestu::ui
