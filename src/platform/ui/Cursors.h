#pragma once

#include <QPointer>
#include <QWidget>

namespace kestu::ui {

// The cursor of the whole screen for the lifetime of the object: the hourglass over a long
// operation, back to the default when the operation ends, also by an exception.
class ScreenCursor {
public:
    explicit ScreenCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~ScreenCursor();
    ScreenCursor(const ScreenCursor&) = delete;
    ScreenCursor& operator=(const ScreenCursor&) = delete;
};

// A window's own cursor for the lifetime of the object (the SQL-wait cursor, Qt's busy cursor,
// while rows are written); the window's default cursor again afterwards, also by an exception.
class WindowCursor {
public:
    WindowCursor(QWidget* window, Qt::CursorShape shape = Qt::BusyCursor);
    ~WindowCursor();
    WindowCursor(const WindowCursor&) = delete;
    WindowCursor& operator=(const WindowCursor&) = delete;

private:
    QPointer<QWidget> m_window;
};

} // namespace kestu::ui
