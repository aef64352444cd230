#include "QtStart.h"

#include <QGuiApplication>

namespace kestu::cli {

namespace {

QString& displayWanted() {
    static QString display;
    return display;
}

} // namespace

void choosePlatform(bool windows) {
    displayWanted().clear();
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    const QString x11 = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!windows || (x11.isEmpty() && wayland.isEmpty())) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    // Qt tries the platforms in turn: the last one always starts, so a display that does not
    // answer ends in offscreen instead of aborting the program.
    QByteArray platforms;
    if (!wayland.isEmpty())
        platforms += "wayland;";
    if (!x11.isEmpty())
        platforms += "xcb;";
    qputenv("QT_QPA_PLATFORM", platforms + "offscreen");
    displayWanted() = x11.isEmpty() ? wayland : x11;
}

QString displayProblem() {
    if (displayWanted().isEmpty() || QGuiApplication::platformName() != QLatin1String("offscreen"))
        return QString();
    return QStringLiteral("cannot open the display %1: no display server answers there, it refused "
                          "the connection, or Qt cannot drive it (unset DISPLAY and WAYLAND_DISPLAY to run "
                          "without windows)")
        .arg(displayWanted());
}

} // namespace kestu::cli
