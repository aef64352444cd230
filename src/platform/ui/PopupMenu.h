#pragma once

#include "Control.h"

#include <QList>
#include <QMenu>
#include <QPointer>

namespace kestu::ui {

// A menu that pops up over a window or control. The items of the window's menu (and of a menu no
// control names) have shortcuts that work anywhere in the window, whether or not the menu is
// showing. A control's menu (its PopupMenu property) pops up over that control, and its items'
// shortcuts act only while the focus is in the control or inside it; there they take precedence
// over the window's menu, so a search text's Enter can search while Enter elsewhere accepts.
class PopupMenu : public QMenu, public Control {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent = nullptr);

    // Makes this the context menu of a control (and of the controls inside it).
    void attachTo(QWidget* control);
    bool isAttached() const { return !m_controls.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> m_controls;
};

} // namespace kestu::ui
