// Loads the add-on the way a host does and unloads it, with or without LibExit, so that a test
// can watch what the unload prints. Usage: unload_probe LIBRARY with-libexit|without-libexit
// [window]; with "window" a report window is opened first (the clock cannot be read without a
// session, so it stays alive and hidden, as it would after such a failure).
#include "kestu/antemortem.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4)
        return 2;
    QApplication app(argc, argv); // the host's own Qt application
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 3;
    }
    auto libExit = reinterpret_cast<KestuLibExit>(dlsym(library, "LibExit"));
    if (!libExit || !dlsym(library, "DBSync"))
        return 4;
    if (argc == 4 && std::strcmp(argv[3], "window") == 0) {
        auto report = reinterpret_cast<KestuExFRAnteMortemV2>(dlsym(library, "Ex_F_RAnteMortemV2"));
        if (!report)
            return 4;
        try {
            report(0, 0);
        } catch (const std::exception& e) {
            std::printf("window: %s\n", e.what());
        }
    }
    if (std::strcmp(argv[2], "with-libexit") == 0)
        libExit();
    dlclose(library);
    std::puts("unloaded");
    return 0;
}
