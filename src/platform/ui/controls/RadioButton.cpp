#include "RadioButton.h"

namespace kestu::ui {

RadioButton::RadioButton(QWidget* parent)
    : QRadioButton(parent)
    , Control(this) {
    resize(113, 17);
    connect(this, &QRadioButton::clicked, this, [this] { fireGuarded("OnClick"); });
}

} // namespace kestu::ui
