/*
 * Sets a cursor in each constructor and undoes it in the destructor; Qt stacks screen overrides,
 * so a nested one uncovers the one before it.
 */
#include "Cursors.h"

#include <QGuiApplication>

namespace kestu::ui {

ScreenCursor::ScreenCursor(Qt::CursorShape shape) {
    QGuiApplication::setOverrideCursor(QCursor(shape));
}

ScreenCursor::~ScreenCursor() {
    QGuiApplication::restoreOverrideCursor();
}

WindowCursor::WindowCursor(QWidget* window, Qt::CursorShape shape)
    : m_window(window) {
    if (window)
        window->setCursor(shape);
}

WindowCursor::~WindowCursor() {
    if (m_window)
        m_window->unsetCursor();
}

} // namespace kestu::ui
