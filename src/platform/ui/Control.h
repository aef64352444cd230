#pragma once

#include "Handler.h"

#include <QFont>
#include <QHash>
#include <QPalette>

class QObject;
class QWidget;

namespace kestu::ui {

// Where a control sits in its container: docked to a side (in the order of their places), filling
// what is left, or at its own position.
enum class Align { None, Top, Bottom, Left, Right, Client };

// What every component of a library window shares, whatever Qt class it is built on: its event
// handlers by event name (OnClick, OnEnter, OnKeyPress, …), its docking, and the enter and exit
// steps the window runs when the focus moves. Component classes derive from a Qt class first and
// from this second, and hand themselves to the constructor.
//
// Handlers run in two ways: fire() calls the bound handler and lets exceptions reach the caller
// (a handler that performs another component's click); the entry points driven by Qt events use
// fireGuarded(), which hands what escapes to the application object's exception handler.
class Control {
public:
    explicit Control(QObject* self);
    virtual ~Control();

    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // The component this mixin belongs to, and the same as a widget (null when not visual).
    QObject* object() const { return m_self; }
    QWidget* widget() const;
    // The component part of an object, or null when it is not a library component.
    static Control* of(QObject* object);

    void setHandler(const QByteArray& event, const Handler& handler);
    Handler handler(const QByteArray& event) const { return m_handlers.value(event); }
    // Calls the Notify handler bound to the event, with this component as the sender.
    void fire(const QByteArray& event);
    // The same, with exceptions handed to the application object.
    void fireGuarded(const QByteArray& event);

    // The focus arrived: fires OnEnter.
    virtual void enterControl();
    // The focus is leaving: fires OnExit. False keeps the focus where it is.
    virtual bool exitControl();
    // Every component of the window exists and every description has been applied.
    virtual void loaded() {}

    Align align() const { return m_align; }
    void setAlign(Align align);
    // The left edge the description gave; a tool bar orders its buttons by it.
    int designLeft() const { return m_designLeft; }
    void setDesignLeft(int left) { m_designLeft = left; }

    // The font and colour settings made on this component itself; the rest follows the parent.
    QFont& ownFont() { return m_font; }
    QPalette& ownPalette() { return m_palette; }
    void applyOwnFont();
    void applyOwnPalette();

    // Set by the window while it runs this control's exit step itself, so that the focus change
    // that follows does not run it twice.
    void setExitAlreadyRun(bool run) { m_exitAlreadyRun = run; }
    // True while the exit step runs because the focus is moving to another control (rather than
    // because the window took the focus away itself).
    bool isLosingFocus() const { return m_losingFocus; }

protected:
    // Controls without a click signal of their own (labels, panels, edits) take a left-button
    // release inside them as their click.
    void setClickOnMouseRelease(bool enabled) { m_clickOnMouseRelease = enabled; }

private:
    friend class ControlEvents;
    QObject* m_self;
    QHash<QByteArray, Handler> m_handlers;
    Align m_align = Align::None;
    int m_designLeft = 0;
    QFont m_font;
    QPalette m_palette;
    bool m_clickOnMouseRelease = false;
    bool m_exitAlreadyRun = false;
    bool m_entered = false; // the enter step ran and the exit step has not
    bool m_losingFocus = false;
};

// Docks the aligned children of a container, the way the window descriptions place them: top
// ones from the top down in the order of their places, then bottom ones, left, right, and the
// client one in what remains.
void arrangeAligned(QWidget* container);

// Frees the one object that turns Qt events into the controls' events. It hangs off the Qt
// application, which may be the host's and outlive the library; made again when needed.
void releaseControlEvents();

} // namespace kestu::ui
