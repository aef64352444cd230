/*
 * Gives library widgets named event handlers and docks aligned children inside their container.
 * Each widget control installs one shared event filter, which turns focus, mouse, resize and
 * visibility events into enter and exit calls, handler events or a new arrangement. Handlers
 * started by the filter run under Application::guard(), so an exception they throw does not travel
 * into Qt's event dispatch. A control built before the Qt application exists gets no filter.
 */
#include "Control.h"

#include "Application.h"
#include "NeverDestroyed.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace kestu::ui {

// Turns the Qt events of every library control into its handlers' events. One object serves all
// controls; it hangs off the Qt application and is made again when a new one starts.
class ControlEvents : public QObject {
public:
    static ControlEvents* instance() {
        // The QPointer turns null when the Qt application deletes its children, so the next
        // control built under a new application gets a fresh filter.
        if (!current())
            current() = new ControlEvents(QCoreApplication::instance());
        return current().data();
    }
    // Never destroyed: the library's unload, which runs among the static destructors, still asks.
    static QPointer<ControlEvents>& current() { return neverDestroyed<QPointer<ControlEvents>>(); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        Control* control = Control::of(watched);
        if (!control)
            return false;
        switch (event->type()) {
        // A control is entered once when it gets the focus and left once when the focus moves on;
        // the window losing and regaining the activation changes neither, and a control that is
        // left without having been entered (the focus passed through it) runs no exit.
        case QEvent::FocusIn:
            if (!control->m_entered) {
                control->m_entered = true;
                Application::instance().guard([control] { control->enterControl(); });
            }
            break;
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (!control->m_entered || reason == Qt::ActiveWindowFocusReason ||
                reason == Qt::PopupFocusReason)
                break;
            control->m_entered = false;
            // The exit has already run for this loss of focus, so it is skipped once and the flag
            // is used up.
            if (control->m_exitAlreadyRun) {
                control->m_exitAlreadyRun = false;
                break;
            }
            // Marks the control as losing focus for exactly as long as its exit code runs; guard()
            // routes exceptions away, so the reset below is still reached.
            control->m_losingFocus = true;
            Application::instance().guard([control] { control->exitControl(); });
            control->m_losingFocus = false;
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            QWidget* widget = control->widget();
            // A click counts only when the left button is released over the control, so dragging
            // off before letting go cancels it.
            if (control->m_clickOnMouseRelease && mouse->button() == Qt::LeftButton && widget &&
                widget->rect().contains(mouse->position().toPoint()))
                control->fireGuarded("OnClick");
            break;
        }
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                control->fireGuarded("OnDblClick");
            break;
        case QEvent::Resize:
            // The resized control is the container here: its own aligned children are laid out
            // again.
            arrangeAligned(control->widget());
            break;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            // An aligned control that appears or disappears changes the room left for its
            // siblings, so the parent's children are arranged again.
            if (control->align() != Align::None && control->widget())
                arrangeAligned(control->widget()->parentWidget());
            break;
        default:
            break;
        }
        // The filter only observes; the event always goes on to the widget itself.
        return false;
    }

private:
    using QObject::QObject;
};

Control::Control(QObject* self)
    : m_self(self) {
    if (auto* w = qobject_cast<QWidget*>(self)) {
        if (QCoreApplication::instance())
            w->installEventFilter(ControlEvents::instance());
    }
}

Control::~Control() = default;

void removeControlEvents() {
    delete ControlEvents::current().data();
    ControlEvents::current() = nullptr; // lets go of the guard's own bookkeeping too
}

QWidget* Control::widget() const {
    return qobject_cast<QWidget*>(m_self);
}

Control* Control::of(QObject* object) {
    return dynamic_cast<Control*>(object);
}

void Control::setHandler(const QByteArray& event, const Handler& handler) {
    if (handler.isValid())
        m_handlers.insert(event, handler);
    else
        m_handlers.remove(event);
}

void Control::fire(const QByteArray& event) {
    // The local copy keeps the handler alive while it runs, even if it replaces or removes itself
    // through setHandler().
    const Handler h = handler(event);
    if (h.isValid())
        h(m_self);
}

// Like fire(), but exceptions end in the application's handler. Use it where the caller is Qt, as
// in a signal connection; fire() lets them reach its caller.
void Control::fireGuarded(const QByteArray& event) {
    const Handler h = handler(event);
    if (h.isValid())
        Application::instance().guard([&] { h(m_self); });
}

void Control::enterControl() {
    fire("OnEnter");
}

bool Control::exitControl() {
    fire("OnExit");
    return true;
}

void Control::setAlign(Align align) {
    m_align = align;
    if (QWidget* w = widget())
        arrangeAligned(w->parentWidget());
}

void Control::applyOwnFont() {
    if (QWidget* w = widget())
        w->setFont(m_font);
}

void Control::applyOwnPalette() {
    if (QWidget* w = widget())
        w->setPalette(m_palette);
}

// Docks the children in a fixed order, top, bottom, left, right, client, each taking its strip
// from the rectangle still free. In a 200 by 100 container, a top bar 20 high and a left panel 50
// wide leave the client 150 by 80 at (50, 20).
void arrangeAligned(QWidget* container) {
    if (!container)
        return;
    struct Item {
        QWidget* widget;
        Align align;
    };
    std::vector<Item> items;
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        Control* control = Control::of(child);
        // isVisibleTo() asks whether the child would show if the container did, so the layout also
        // works before the window is on screen.
        if (!w || !control || w->isWindow() || !w->isVisibleTo(container) || control->align() == Align::None)
            continue;
        items.push_back({w, control->align()});
    }
    if (items.empty())
        return;
    QRect free = container->contentsRect();
    auto place = [&](Align side, auto less) {
        std::vector<QWidget*> docked;
        for (const Item& item : items)
            if (item.align == side)
                docked.push_back(item.widget);
        // The current position decides who sits nearest the edge, and equal positions keep the
        // order of the children.
        std::stable_sort(docked.begin(), docked.end(), less);
        for (QWidget* w : docked) {
            switch (side) {
            case Align::Top:
                w->setGeometry(free.left(), free.top(), free.width(), w->height());
                free.setTop(free.top() + w->height());
                break;
            case Align::Bottom:
                // QRect::bottom() is the last row inside, hence the + 1: with bottom 99 and height
                // 10 the strip starts at 90 and the free area ends at 89.
                w->setGeometry(free.left(), free.bottom() + 1 - w->height(), free.width(), w->height());
                free.setBottom(free.bottom() - w->height());
                break;
            case Align::Left:
                w->setGeometry(free.left(), free.top(), w->width(), free.height());
                free.setLeft(free.left() + w->width());
                break;
            case Align::Right:
                w->setGeometry(free.right() + 1 - w->width(), free.top(), w->width(), free.height());
                free.setRight(free.right() - w->width());
                break;
            default:
                // The free area is not reduced, so several client controls would each fill the
                // same rectangle.
                w->setGeometry(free);
                break;
            }
        }
    };
    place(Align::Top, [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    place(Align::Bottom, [](QWidget* a, QWidget* b) { return a->y() > b->y(); });
    place(Align::Left, [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    place(Align::Right, [](QWidget* a, QWidget* b) { return a->x() > b->x(); });
    place(Align::Client, [](QWidget*, QWidget*) { return false; });
}

} // namespace kestu::ui
