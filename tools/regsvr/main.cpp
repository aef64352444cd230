// kestu-regsvr: registers or unregisters a component library, as the desktop's registration
// program does.
//
//   kestu-regsvr [/s] [/u] LIBRARY
//
// Loads the library (after the same trust check as every load of a component) and calls its
// DllRegisterServer (or, with /u, DllUnregisterServer). Without /s it says on standard output or
// standard error what happened. Exit codes: 0 done, 1 bad arguments, 3 the library is refused or
// cannot be loaded, 4 it has no such entry point, 5 the entry point failed, 6 done but the message
// saying so could not be written.

#include "platform/shell/LibraryLoader.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum Exit { kDone = 0, kArguments = 1, kLoad = 3, kEntry = 4, kFailed = 5, kUnsaid = 6 };

using Entry = int (*)();
using kestu::shell::LibraryLoader;

int finish(bool silent, Exit code, const std::string& message) {
    if (silent)
        return code;
    FILE* out = code == kDone ? stdout : stderr;
    if (std::fprintf(out, "kestu-regsvr: %s\n", message.c_str()) < 0 || std::fflush(out) != 0)
        return code == kDone ? kUnsaid : code;
    return code;
}

} // namespace

int main(int argc, char** argv) {
    bool silent = false, unregister = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "/s") == 0 || std::strcmp(argv[i], "/S") == 0)
            silent = true;
        else if (std::strcmp(argv[i], "/u") == 0 || std::strcmp(argv[i], "/U") == 0)
            unregister = true;
        else if (!library)
            library = argv[i];
        else
            return finish(silent, kArguments, std::string("unexpected argument ") + argv[i]);
    }
    if (!library)
        return finish(silent, kArguments, "usage: kestu-regsvr [/s] [/u] LIBRARY");

    void* handle = LibraryLoader::load(QString::fromLocal8Bit(library));
    if (!handle)
        return finish(silent, kLoad,
                      std::string("cannot load ") + library + ": " +
                          LibraryLoader::lastError().toStdString());
    const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const auto entry = reinterpret_cast<Entry>(LibraryLoader::symbol(handle, name));
    if (!entry) {
        LibraryLoader::release(handle);
        return finish(silent, kEntry, std::string(library) + " has no entry point " + name);
    }
    const int status = entry();
    LibraryLoader::release(handle);
    if (status < 0) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", unsigned(status));
        return finish(silent, kFailed, std::string(name) + " of " + library + " failed with " + code);
    }
    return finish(silent, kDone, std::string(name) + " of " + library + " succeeded");
}
