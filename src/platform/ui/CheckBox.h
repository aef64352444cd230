#pragma once

#include "Control.h"

#include <QCheckBox>

namespace kestu::ui {

// A labelled on/off box; OnClick follows each change made by the user.
class CheckBox : public QCheckBox, public Control {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent = nullptr);
};

} // namespace kestu::ui
