// Loads the add-on the way a host does and unloads it, with or without LibExit, so that a test
// can watch what the unload prints. Usage: unload_probe LIBRARY with-libexit|without-libexit
#include "kestu/antemortem.h"

#include <QApplication>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

int main(int argc, char** argv) {
    if (argc != 3)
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
    if (std::strcmp(argv[2], "with-libexit") == 0)
        libExit();
    dlclose(library);
    std::puts("unloaded");
    return 0;
}
