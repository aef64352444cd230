/*
 * Creates one QGuiApplication on demand, with static arguments because Qt keeps referring to them
 * throughout its lifetime.
 */
#include "GuiApplication.h"

#include <QGuiApplication>

namespace kestu::test {

void ensureGuiApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "kestu-test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

} // namespace kestu::test
