#pragma once

#include "platform/ui/Control.h"

#include <QRadioButton>

namespace kestu::ui {

// One choice of several in the same container; OnClick follows a choice made by the user.
class RadioButton : public QRadioButton, public Control {
    Q_OBJECT
public:
    explicit RadioButton(QWidget* parent = nullptr);
};

} // namespace kestu::ui
