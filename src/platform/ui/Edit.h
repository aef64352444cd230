#pragma once

#include "Control.h"

#include <QLineEdit>

namespace kestu::ui {

// A single-line text field. OnChange follows every change of the text.
class Edit : public QLineEdit, public Control {
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);
};

} // namespace kestu::ui
