#pragma once

#include "Control.h"

#include <QMenu>

namespace kestu::ui {

// A menu that pops up over a window or control. Its items' shortcuts work anywhere in the window
// the menu belongs to, whether or not the menu is showing.
class PopupMenu : public QMenu, public Control {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent = nullptr);
};

} // namespace kestu::ui
