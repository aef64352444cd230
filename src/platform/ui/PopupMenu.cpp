#include "PopupMenu.h"

namespace kestu::ui {

PopupMenu::PopupMenu(QWidget* parent)
    : QMenu(parent)
    , Control(this) {}

} // namespace kestu::ui
