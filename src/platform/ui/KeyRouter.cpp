/*
 * Filters the application's key events and turns them into OnKeyDown, OnKeyPress and OnKeyUp
 * calls. For an event it accepts, it finds the nearest control around the receiving widget and
 * that window's form, then offers the key to the form if it previews keys, and to the control
 * after it. A handler that clears the key stops the steps that follow, and the filter's true
 * result keeps the event from the widget.
 */
#include "KeyRouter.h"

#include "Application.h"
#include "Control.h"
#include "Form.h"
#include "Keys.h"
#include "NeverDestroyed.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace kestu::ui {

namespace {

// Key events reach the focused widget first and then its parents while they are ignored; the
// library's handlers run once per key, at the first receiver.
class KeyRouter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool press = event->type() == QEvent::KeyPress;
        // The replacement event routePress sends comes through this filter too; without the test
        // the handlers would run again on it.
        if ((!press && event->type() != QEvent::KeyRelease) || event == m_resending)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        QWidget* focus = QApplication::focusWidget();
        // An ignored key climbs to the parent widgets and is seen here at each of them. With no
        // focused widget, only a form counts as the receiver.
        if (focus ? widget != focus : !qobject_cast<Form*>(widget))
            return false;
        auto* form = qobject_cast<Form*>(widget->window());
        Control* control = nullptr;
        for (QWidget* w = widget; w; w = w->parentWidget()) {
            if ((control = Control::of(w)))
                break;
            if (w->isWindow())
                break;
        }
        if (!control && !form)
            return false;
        // A form that is itself the control found is not also the previewer, or its handlers would
        // run twice for one key.
        const bool preview = form && form->keyPreview() && control != form;
        auto* key = static_cast<QKeyEvent*>(event);
        bool swallowed = false;
        Application::instance().guard([&] {
            // A handler that fails ends the key's processing: the control never sees it.
            swallowed = true;
            swallowed = press ? routePress(key, widget, preview ? form : nullptr, control)
                              : routeRelease(key, preview ? form : nullptr, control);
        });
        return swallowed;
    }

private:
    static void keyDown(const QByteArray& event, Control* target, int& vk, Qt::KeyboardModifiers shift) {
        // vk is shared by both calls for a key, so a form that sets it to 0 also keeps the
        // control's handler from running.
        if (!target || vk == 0)
            return;
        const Handler h = target->handler(event);
        if (h.isValid())
            h(target->object(), vk, shift);
    }

    bool routeRelease(QKeyEvent* key, Form* previewer, Control* control) {
        int vk = virtualKey(key);
        keyDown("OnKeyUp", previewer, vk, key->modifiers());
        keyDown("OnKeyUp", control, vk, key->modifiers());
        // A key without a virtual code starts at 0, which must not be taken for a handler having
        // swallowed it.
        return virtualKey(key) != 0 && vk == 0;
    }

    bool routePress(QKeyEvent* key, QWidget* receiver, Form* previewer, Control* control) {
        int vk = virtualKey(key);
        const int originalVk = vk;
        keyDown("OnKeyDown", previewer, vk, key->modifiers());
        keyDown("OnKeyDown", control, vk, key->modifiers());
        // A key swallowed here never reaches the OnKeyPress step.
        if (originalVk != 0 && vk == 0)
            return true;
        const QChar original = keyChar(key);
        if (original.isNull())
            return false;
        QChar ch = original;
        for (Control* target : {static_cast<Control*>(previewer), control}) {
            if (!target || ch.isNull())
                continue;
            const Handler h = target->handler("OnKeyPress");
            if (h.isValid())
                h(target->object(), ch);
        }
        if (ch.isNull())
            return true;
        if (ch == original)
            return false;
        // The handler typed another character: the control receives that one instead.
        QKeyEvent changed(QEvent::KeyPress, keyForChar(ch), key->modifiers() & Qt::ShiftModifier, QString(ch),
                          key->isAutoRepeat());
        m_resending = &changed;
        QCoreApplication::sendEvent(receiver, &changed);
        m_resending = nullptr;
        // The original event is consumed, or the control would receive both characters.
        return true;
    }

    QEvent* m_resending = nullptr;
};

} // namespace

namespace {
// Never destroyed: the library's unload, which runs among the static destructors, still asks.
QPointer<KeyRouter>& router() {
    return neverDestroyed<QPointer<KeyRouter>>();
}
} // namespace

void installKeyRouter() {
    QPointer<KeyRouter>& router = kestu::ui::router();
    QCoreApplication* app = QCoreApplication::instance();
    if (router || !app)
        return;
    // The application owns the router. When it deletes it, the guarded pointer turns null, so a
    // later application can get a router of its own.
    router = new KeyRouter(app);
    app->installEventFilter(router);
}

void removeKeyRouter() {
    // Deleting the filter also takes it off the application; with none installed this deletes
    // null, which does nothing.
    delete router().data();
    router() = nullptr; // lets go of the guard's own bookkeeping too
}

} // namespace kestu::ui
