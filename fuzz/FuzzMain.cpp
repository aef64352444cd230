/*
 * Gives fuzz targets one offscreen QApplication, made on first need, and a report that ends in an
 * abort.
 */
#include "FuzzMain.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace kestu::fuzz {

void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QApplication keeps referring to argc and argv after construction.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

void finding(const char* what, const QString& detail) {
    std::fprintf(stderr, "FINDING: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace kestu::fuzz
