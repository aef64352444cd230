/*
 * Passes each beep on to Qt and counts the requests.
 */
#include "Beep.h"

#include <QApplication>

namespace kestu::ui {

namespace {
int g_beeps = 0;
}

void beep() {
    ++g_beeps;
    QApplication::beep();
}

int beepCount() {
    return g_beeps;
}

} // namespace kestu::ui
