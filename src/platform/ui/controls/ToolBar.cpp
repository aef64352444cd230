/*
 * Keeps the child controls packed in one row. Child events, the filter installed on each added
 * child widget and a new button height all lead to arrange(), which works out the positions afresh
 * from the child list, so no separate list of items has to be kept in step. Descriptions reach the
 * setters through setDescribed().
 */
#include "ToolBar.h"

#include "platform/ui/Description.h"

#include <QChildEvent>
#include <algorithm>

namespace kestu::ui {

ToolBar::ToolBar(QWidget* parent)
    : QWidget(parent)
    , Control(this) {
    resize(150, 29);
}

void ToolBar::setButtonHeight(int height) {
    m_buttonHeight = height;
    arrange();
}

void ToolBar::arrange() {
    if (m_arranging)
        return;
    // Turns a call that comes in while the children are being moved into a no-op.
    m_arranging = true;
    std::vector<QWidget*> items;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // isVisibleTo() lets the row be laid out while the bar itself is still off screen.
        if (w && !w->isWindow() && w->isVisibleTo(this))
            items.push_back(w);
    }
    auto left = [](QWidget* w) {
        const Control* c = Control::of(w);
        return c ? c->designLeft() : w->x();
    };
    // Stable, so controls with equal left edges keep their order in children().
    std::stable_sort(items.begin(), items.end(), [&](QWidget* a, QWidget* b) { return left(a) < left(b); });
    int x = 0;
    for (QWidget* w : items) {
        const int h = std::min(w->height(), height());
        // Centred on the button height, not the bar's: a control 16 high with buttons of 22 gets y
        // = 3, one of 22 or more gets 0.
        w->move(x, (m_buttonHeight - h) / 2 > 0 ? (m_buttonHeight - h) / 2 : 0);
        x += w->width();
    }
    m_arranging = false;
}

bool ToolBar::event(QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            w->installEventFilter(this);
        arrange();
    } else if (event->type() == QEvent::ChildRemoved) {
        arrange();
    }
    return QWidget::event(event);
}

bool ToolBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched->parent() == this &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent ||
         event->type() == QEvent::Resize))
        arrange();
    // False lets the child handle the event as well.
    return false;
}

bool ToolBar::setDescribed(Form&, QObject* component, const QByteArray& property,
                           const DescriptionValue& value) {
    auto* bar = static_cast<ToolBar*>(component);
    if (property == "ButtonHeight")
        bar->setButtonHeight(value.toInt());
    else if (property == "ButtonWidth")
        bar->setButtonWidth(value.toInt());
    else if (property == "Transparent")
        bar->setAutoFillBackground(!value.toBool());
    else if (property == "Flat" || property == "Wrapable")
        value.toBool(); // a flat look and wrapping change nothing in a single row of speed buttons
    else
        return false;
    return true;
}

} // namespace kestu::ui
