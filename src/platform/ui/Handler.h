#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>

class QChar;

namespace kestu::ui {

class GridColumn;

// The parameter lists an event handler can have. Every handler but a title click takes the sending
// component first; key handlers take the key by reference so that they can change or swallow it.
enum class EventShape {
    Notify,     // (QObject* sender)
    KeyPress,   // (QObject* sender, QChar& key)
    KeyDown,    // (QObject* sender, int& key, Qt::KeyboardModifiers shift)
    TitleClick, // (kestu::ui::GridColumn* column)
};

// The shape of a named event: OnKeyPress, OnKeyDown and OnKeyUp, OnTitleClick; any other is Notify.
EventShape eventShape(const QByteArray& eventName);
QList<QByteArray> parameterTypes(EventShape shape);

// A bound event handler: a slot of an object, found by name through the meta-object system.
// Binding by name is what lets a derived window replace a handler its base's description names:
// the search starts at the object's most-derived class.
class Handler {
public:
    Handler() = default;

    // The slot of that name and shape in target's class, most-derived class first; invalid when
    // there is none. With wrongShape, tells whether a slot of that name exists with other parameters.
    static Handler find(QObject* target, const QByteArray& name, EventShape shape,
                        bool* wrongShape = nullptr);

    bool isValid() const { return !m_target.isNull() && m_method >= 0; }
    QObject* target() const { return m_target.data(); }
    QByteArray name() const;
    EventShape shape() const { return m_shape; }

    // Call the slot directly; exceptions reach the caller. An invalid handler does nothing.
    void operator()(QObject* sender) const;
    void operator()(QObject* sender, QChar& key) const;
    void operator()(QObject* sender, int& key, Qt::KeyboardModifiers shift) const;
    void operator()(GridColumn* column) const;

    bool operator==(const Handler& other) const {
        return m_target == other.m_target && m_method == other.m_method;
    }

private:
    Handler(QObject* target, int method, EventShape shape)
        : m_target(target)
        , m_method(method)
        , m_shape(shape) {}
    void call(EventShape shape, void** args) const;

    QPointer<QObject> m_target;
    int m_method = -1;
    EventShape m_shape = EventShape::Notify;
};

} // namespace kestu::ui
