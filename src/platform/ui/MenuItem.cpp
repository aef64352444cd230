#include "MenuItem.h"

namespace kestu::ui {

MenuItem::MenuItem(QObject* parent)
    : QAction(parent)
    , Control(this) {
    // The shortcut belongs to the whole window, not only to the open menu.
    setShortcutContext(Qt::WindowShortcut);
    connect(this, &QAction::triggered, this, [this] { fireGuarded("OnClick"); });
}

} // namespace kestu::ui
