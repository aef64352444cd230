#include "PopupMenu.h"

#include "Application.h"
#include "Keys.h"
#include "MenuItem.h"

#include <QKeyEvent>

namespace kestu::ui {

namespace {

// The enabled item whose shortcut is this key; Return and the keypad's Enter are one key.
MenuItem* itemFor(const QMenu* menu, const QKeyEvent* key) {
    const int vk = virtualKey(key);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    for (QAction* action : menu->actions()) {
        auto* item = qobject_cast<MenuItem*>(action);
        if (!item || !item->isEnabled() || item->shortcut().isEmpty())
            continue;
        const QKeyCombination wanted = item->shortcut()[0];
        const QKeyEvent probe(QEvent::KeyPress, wanted.key(), wanted.keyboardModifiers());
        if (vk != 0 && virtualKey(&probe) == vk && wanted.keyboardModifiers() == mods)
            return item;
    }
    return nullptr;
}

} // namespace

PopupMenu::PopupMenu(QWidget* parent)
    : QMenu(parent)
    , Control(this) {}

void PopupMenu::attachTo(QWidget* control) {
    m_controls.append(control);
    QList<QWidget*> widgets = control->findChildren<QWidget*>();
    widgets.prepend(control);
    for (QWidget* w : std::as_const(widgets)) {
        w->installEventFilter(this);
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& pos) { popup(w->mapToGlobal(pos)); });
    }
}

bool PopupMenu::eventFilter(QObject* watched, QEvent* event) {
    const bool override = event->type() == QEvent::ShortcutOverride;
    if (!override && event->type() != QEvent::KeyPress)
        return QMenu::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    MenuItem* item = itemFor(this, key);
    if (!item)
        return false;
    // Claiming the key as an override keeps the window's shortcuts from taking it; the press that
    // follows clicks the item.
    event->accept();
    if (!override)
        Application::instance().guard([item] { item->performClick(); });
    return true;
}

} // namespace kestu::ui
