/*
 * Binds an event name to a slot through Qt's meta-object system and calls that slot with untyped
 * arguments. The name gives a shape, the shape gives the parameter types a slot must have, and
 * find records the object, method index and shape. The call operators pack their arguments and
 * state their own shape, which call compares with the recorded one before it invokes the slot.
 */
#include "Handler.h"

#include <QChar>
#include <QMetaMethod>
#include <stdexcept>

namespace kestu::ui {

EventShape eventShape(const QByteArray& eventName) {
    if (eventName == "OnKeyPress")
        return EventShape::KeyPress;
    if (eventName == "OnKeyDown" || eventName == "OnKeyUp")
        return EventShape::KeyDown;
    if (eventName == "OnTitleClick")
        return EventShape::TitleClick;
    return EventShape::Notify;
}

QList<QByteArray> parameterTypes(EventShape shape) {
    switch (shape) {
    case EventShape::Notify:
        return {QByteArrayLiteral("QObject*")};
    case EventShape::KeyPress:
        return {QByteArrayLiteral("QObject*"), QByteArrayLiteral("QChar&")};
    case EventShape::KeyDown:
        return {QByteArrayLiteral("QObject*"), QByteArrayLiteral("int&"),
                QByteArrayLiteral("Qt::KeyboardModifiers")};
    case EventShape::TitleClick:
        // find compares these names as text, so the namespace is part of the match.
        return {QByteArrayLiteral("kestu::ui::GridColumn*")};
    }
    return {};
}

Handler Handler::find(QObject* target, const QByteArray& name, EventShape shape, bool* wrongShape) {
    if (wrongShape)
        *wrongShape = false;
    if (!target)
        return {};
    const QMetaObject* meta = target->metaObject();
    const QList<QByteArray> wanted = parameterTypes(shape);
    // Methods are numbered base class first, so searching from the end finds the most-derived.
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != name || method.methodType() == QMetaMethod::Signal)
            continue;
        if (method.parameterTypes() == wanted)
            return Handler(target, i, shape);
        // The search goes on after a mismatch, so a base class's slot with the right parameters
        // can still be found; the flag then stays true beside a valid result.
        if (wrongShape)
            *wrongShape = true;
    }
    return {};
}

QByteArray Handler::name() const {
    if (!isValid())
        return {};
    return m_target->metaObject()->method(m_method).name();
}

void Handler::call(EventShape shape, void** args) const {
    if (!isValid())
        return;
    // The metacall reads the pointers by the slot's own signature without checking them, so
    // another shape would make it read the wrong types.
    if (shape != m_shape)
        throw std::logic_error("Event handler called with parameters of another event");
    QMetaObject::metacall(m_target.data(), QMetaObject::InvokeMetaMethod, m_method, args);
}

void Handler::operator()(QObject* sender) const {
    // The first entry is the place for a return value, null because none is wanted; the arguments
    // follow by address.
    void* args[] = {nullptr, &sender};
    call(EventShape::Notify, args);
}

void Handler::operator()(QObject* sender, QChar& key) const {
    void* args[] = {nullptr, &sender, &key};
    call(EventShape::KeyPress, args);
}

void Handler::operator()(QObject* sender, int& key, Qt::KeyboardModifiers shift) const {
    void* args[] = {nullptr, &sender, &key, &shift};
    call(EventShape::KeyDown, args);
}

void Handler::operator()(GridColumn* column) const {
    void* args[] = {nullptr, &column};
    call(EventShape::TitleClick, args);
}

} // namespace kestu::ui
