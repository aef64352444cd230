#pragma once

// A system library opened on first use rather than at program start. A library the program
// names as a dependency is loaded, with everything it needs in turn, before main() runs; one
// reached only through an occasional feature (the PostgreSQL client, the workbook writer) and
// pulling in a dozen more (TLS, Kerberos, LDAP) would cost every run its start-up time.
//
// KESTU_LAZY_FUNCTION(library, name) declares, in the current namespace, a forwarder with the
// library function's own name and signature; a call resolves the function once and calls it.
// Calls must be qualified with the namespace, so that the forwarder is the one called.
// Header only: every module that uses it keeps its own loader.

#include <dlfcn.h>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

namespace kestu::system {

class SystemLibrary {
public:
    // `soname` is looked up as the program's own dependencies are (the loader's search path);
    // `package` is the Debian package that holds it, which the message of a failed load names.
    SystemLibrary(const char* soname, const char* package)
        : m_soname(soname)
        , m_package(package) {}
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    // Throws std::runtime_error naming the library when it or the function cannot be loaded.
    void* function(const char* name) const {
        std::call_once(m_once, [this] {
            m_handle = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
            m_error = m_handle ? std::string() : lastError();
        });
        if (!m_handle)
            throw std::runtime_error("Cannot load " + std::string(m_soname) + " (install the package " +
                                     m_package + "): " + m_error);
        void* symbol = dlsym(m_handle, name);
        if (!symbol)
            throw std::runtime_error("Cannot find " + std::string(name) + " in " + m_soname + ": " +
                                     lastError());
        return symbol;
    }

private:
    static std::string lastError() {
        const char* error = dlerror();
        return error ? error : "unknown error";
    }

    const char* m_soname;
    const char* m_package;
    mutable std::once_flag m_once;
    mutable void* m_handle = nullptr;
    mutable std::string m_error;
};

} // namespace kestu::system

#define KESTU_LAZY_FUNCTION(library, name)                                                                   \
    template <typename... Args> inline auto name(Args&&... args) {                                           \
        static const auto resolved = reinterpret_cast<decltype(&::name)>((library).function(#name));         \
        return resolved(std::forward<Args>(args)...);                                                        \
    }
