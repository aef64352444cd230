#include "PendingInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace kestu::ui {

namespace {

class InputDropper : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void dropPendingInput() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    InputDropper dropper;
    app->installEventFilter(&dropper);
    // The first pass reads what the window system has queued; the second delivers what the first
    // posted in turn (a press that became a click, a key that became a shortcut).
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(&dropper);
}

} // namespace kestu::ui
