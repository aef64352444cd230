/*
 * Only hands the owner to the base form.
 */
#include "TF_Global_Form5.h"

namespace kestu::forms {

TF_Global_Form5::TF_Global_Form5(QWidget* owner)
    : ui::Form(owner) {}

} // namespace kestu::forms
