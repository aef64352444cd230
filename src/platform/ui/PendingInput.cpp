#include "PendingInput.h"

#include "Application.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QStyleHints>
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

// A press of a key that acts by itself (not Shift, Ctrl, Alt…) or of a mouse button. A key press is
// seen first at its shortcut stage, and is the key press after it unless a shortcut took it.
bool isPress(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        switch (static_cast<const QKeyEvent*>(event)->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
            return false;
        default:
            return true;
        }
    default:
        return false;
    }
}

// Keys and the pointer are stamped each by the clock of its device (one clock on X; each a clock
// of its own where input is made up, as in tests).
int deviceOf(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return 0;
    default:
        return 1;
    }
}

class InputDropper : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override { return isInput(event->type()); }
};

// The window system stamps input with a clock of its own (the X server's milliseconds). The
// smallest gap seen between that stamp and this program's clock at delivery is the input that
// came with no wait; an input's stamp plus that gap is, to within that wait, when the person gave
// it on this program's clock. Closed at a moment, the gate drops the input given before it,
// whenever that input is delivered, and opens at the first input given after it.
class InputGate : public QObject {
public:
    static InputGate& instance() {
        static QPointer<InputGate> gate;
        if (!gate) {
            // Owned by the framework's application object, which goes before the library holding
            // this code is unloaded; the Qt application may live on after that.
            gate = new InputGate;
            gate->setParent(&Application::instance());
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
        m_busyUntil = now();
        if ((!m_calibrated[0] && !m_calibrated[1]) || !stampsKeepTime())
            return;
        watch();
        // Installed again so that it sees input before any other filter does (the last installed
        // filter is asked first): a window's key handling would otherwise act on the key.
        QCoreApplication::instance()->removeEventFilter(this);
        QCoreApplication::instance()->installEventFilter(this);
        m_closed = true;
        m_droppingKey = false;
    }

    bool repeatsBusyAction() {
        if (m_presses == m_pressesAtLastAction)
            return false; // no press led here
        const bool onePressLater = m_presses == m_pressesAtLastAction + 1;
        // Judged only just after the busy time: a stamp is compared with this program's clock
        // through the gap seen lately, which a display's clock that is no clock (made-up input)
        // does not keep.
        const bool givenWhileBusy = m_lastAction >= 0 && stampsKeepTime() &&
                                    now() - m_busyUntil <= kMaxHoldMs &&
                                    m_lastPress + m_gap[m_lastPressDevice] + kSlackMs < m_busyUntil;
        const bool pressedAgain =
            m_lastAction >= 0 && onePressLater && m_lastPressDevice == m_lastActionDevice &&
            m_lastPress - m_lastActionPress <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
        if (givenWhileBusy || pressedAgain) {
            m_pressesAtLastAction = m_presses;
            return true;
        }
        m_pressesAtLastAction = m_presses;
        m_lastActionPress = m_lastPress;
        m_lastActionDevice = m_lastPressDevice;
        m_lastAction = now();
        return false;
    }

    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!isInput(type))
            return false;
        if (type == QEvent::Shortcut || type == QEvent::ContextMenu)
            return m_closed && m_droppingKey; // they follow the key or click they came from
        const quint64 stamp = static_cast<const QInputEvent*>(event)->timestamp();
        if (stamp == 0)
            return false; // made by the program itself, not given by a person
        const qint64 local = now();
        const int device = deviceOf(type);
        calibrate(device, stamp, local);
        if (m_closed &&
            (local - m_busyUntil > kMaxHoldMs || qint64(stamp) + m_gap[device] + kSlackMs >= m_busyUntil)) {
            m_closed = false;
            m_droppingKey = false;
        }
        if (m_closed) {
            m_droppingKey = true;
            // A key accepted at its shortcut stage is taken as the focused control's own and fires
            // no shortcut; the key press that follows is dropped here in turn.
            event->accept();
            return true;
        }
        // The same press reaches several receivers, and a key both its stages.
        if (isPress(event) && (qint64(stamp) != m_lastPress || device != m_lastPressDevice)) {
            m_lastPress = qint64(stamp);
            m_lastPressDevice = device;
            ++m_presses;
        }
        return false;
    }

private:
    static constexpr qint64 kMaxHoldMs = 500;
    // The stamps' resolution and their spread within one delivery (a press and its release read in
    // the same millisecond): input stamped this close to the end of the busy time came after it.
    static constexpr qint64 kSlackMs = 15;

    // The X server stamps input with its clock; input made up elsewhere (a test's) has stamps that
    // do not keep time, and is judged by its order alone.
    static bool stampsKeepTime() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

    static qint64 now() {
        static const QElapsedTimer clock = [] {
            QElapsedTimer started;
            started.start();
            return started;
        }();
        return clock.elapsed();
    }

    void calibrate(int device, quint64 stamp, qint64 local) {
        const qint64 gap = local - qint64(stamp);
        // A display's clock that jumped (wrapped, or another display) starts over.
        if (!m_calibrated[device] || gap < m_gap[device] || gap - m_gap[device] > 10 * 60 * 1000) {
            m_gap[device] = gap;
            m_calibrated[device] = true;
        }
    }

    bool m_watching = false;
    bool m_calibrated[2] = {false, false};
    qint64 m_gap[2] = {0, 0};
    bool m_closed = false;
    qint64 m_busyUntil = std::numeric_limits<qint64>::min() / 2;
    bool m_droppingKey = false;
    // The presses counted so far and the stamp of the last; the count and the stamp at the last
    // action they started, and when (this program's clock) that action started.
    quint64 m_presses = 0;
    qint64 m_lastPress = -1;
    int m_lastPressDevice = 0;
    int m_lastActionDevice = 0;
    quint64 m_pressesAtLastAction = 0;
    qint64 m_lastActionPress = -1;
    qint64 m_lastAction = -1;
};

} // namespace

void watchInputTimes() {
    if (QCoreApplication::instance())
        InputGate::instance().watch();
}

bool repeatsBusyAction() {
    if (!QCoreApplication::instance())
        return false;
    return InputGate::instance().repeatsBusyAction();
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
