#include "RAnteMortemEntry.h"

#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "session/ServerClock.h"

#include <memory>

namespace kestu::reports::antemortem {

QPointer<TF_RAnteMortemV2> F_RAnteMortemV2;

namespace {

// 0.125 day.
constexpr qint64 kToleranceSeconds = 3 * 60 * 60;

QDateTime toSecond(QDateTime time) {
    const QTime t = time.time();
    time.setTime(QTime(t.hour(), t.minute(), t.second()));
    return time;
}

} // namespace

bool clocksAgree(const QDateTime& server, const QDateTime& localBefore, const QDateTime& localAfter) {
    const QDateTime serverSecond = toSecond(server);
    // Ahead: compared with the latest local reading; behind: with the earliest.
    if (toSecond(localAfter).secsTo(serverSecond) > kToleranceSeconds)
        return false;
    if (serverSecond.secsTo(toSecond(localBefore)) > kToleranceSeconds)
        return false;
    return true;
}

void Ex_F_RAnteMortemV2(bool modal) {
    TF_RAnteMortemV2* window = ui::Application::instance().createForm<TF_RAnteMortemV2>();
    F_RAnteMortemV2 = window;
    const QDateTime localBefore = QDateTime::currentDateTime();
    const QDateTime server = session::serverDateTime();
    const QDateTime localAfter = QDateTime::currentDateTime();
    if (!modal) {
        window->show();
        // As the modal window does: without a window manager nobody else gives it the keyboard,
        // and the digits typed next would go nowhere until the window is clicked.
        window->activateWindow();
        return;
    }
    const std::unique_ptr<TF_RAnteMortemV2> modalWindow(window);
    if (clocksAgree(server, localBefore, localAfter))
        window->showModal();
    else
        ui::messageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                       ui::DialogKind::Warning, {ui::DialogButton::Ok});
}

} // namespace kestu::reports::antemortem
