#include "PendingInput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QInputEvent>
#include <QObject>
#include <QPointer>
#include <limits>

namespace kestu::ui {

namespace {

bool isInput(QEvent::Type type) {
    switch (type) {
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

class InputDropper : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override { return isInput(event->type()); }
};

// The window system stamps input with a clock of its own (the X server's milliseconds). The
// smallest gap seen between that stamp and this program's clock at delivery is the input that
// came with no wait; an input's stamp plus that gap is, to within that wait, when the person gave
// it on this program's clock. A gate set at a moment then drops the input given before it,
// whenever that input is delivered, and lets through the first input given after it.
class InputGate : public QObject {
public:
    static InputGate& instance() {
        static QPointer<InputGate> gate;
        if (!gate) {
            gate = new InputGate;
            gate->moveToThread(QCoreApplication::instance()->thread());
            gate->setParent(QCoreApplication::instance());
        }
        return *gate;
    }

    void watch() {
        if (m_watching)
            return;
        m_watching = true;
        QCoreApplication::instance()->installEventFilter(this);
    }

    // Input given up to now is dropped when it arrives. The gate opens again at the first input
    // given later, and after a while at the latest: input held back longer than that by the
    // display is not the program's doing.
    void closeUntilNow() {
        if (!m_calibrated)
            return;
        watch();
        // Installed again so that it sees input before any other filter does (the last installed
        // filter is asked first): a window's key handling would otherwise act on the key.
        QCoreApplication::instance()->removeEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
        m_closedAt = now();
        m_closed = true;
        m_droppingKey = false;
    }

    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!isInput(type))
            return false;
        if (type == QEvent::Shortcut || type == QEvent::ContextMenu)
            return m_closed && m_droppingKey; // they follow the key or click they came from
        const auto* input = static_cast<const QInputEvent*>(event);
        const quint64 stamp = input->timestamp();
        if (stamp == 0)
            return false; // made by the program itself, not given by a person
        const qint64 local = now();
        calibrate(stamp, local);
        if (!m_closed)
            return false;
        if (local - m_closedAt > kMaxHoldMs || qint64(stamp) + m_gap > m_closedAt) {
            m_closed = false;
            m_droppingKey = false;
            return false;
        }
        m_droppingKey = true;
        // A key accepted at its shortcut stage is taken as the focused control's own and fires no
        // shortcut; the key press that follows is dropped here in turn.
        event->accept();
        return true;
    }

private:
    static constexpr qint64 kMaxHoldMs = 2000;

    static qint64 now() {
        static const QElapsedTimer clock = [] {
            QElapsedTimer started;
            started.start();
            return started;
        }();
        return clock.elapsed();
    }

    void calibrate(quint64 stamp, qint64 local) {
        const qint64 gap = local - qint64(stamp);
        // A display's clock that jumped (wrapped, or another display) starts over.
        if (!m_calibrated || gap < m_gap || gap - m_gap > 10 * 60 * 1000) {
            m_gap = gap;
            m_calibrated = true;
        }
    }

    bool m_watching = false;
    bool m_calibrated = false;
    qint64 m_gap = std::numeric_limits<qint64>::max();
    bool m_closed = false;
    qint64 m_closedAt = 0;
    bool m_droppingKey = false;
};

} // namespace

void watchInputTimes() {
    if (QCoreApplication::instance())
        InputGate::instance().watch();
}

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
    InputGate::instance().closeUntilNow();
}

} // namespace kestu::ui
