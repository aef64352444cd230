#pragma once

// Which library implements a component class: a small registry (class identifier → library
// path) kept in the shared component folder, the common application-data folder followed by
// "Quibrane". A component's registration entry points write and remove its entries.
//
// The file, "components.reg", holds one line per class: the identifier, a tab, the library's
// absolute path. The registry names code that will be loaded, so entries are only honoured from
// a file that passes the trust check (system::trustedFile) and for a library that passes it too.

#include <QString>
#include <optional>

namespace kestu::pdf {

class ComponentRegistry {
public:
    // The shared component folder, without a trailing slash.
    static QString folder();
    static QString path();

    // Records the library for the class, replacing what was there. Throws std::runtime_error
    // when the registry cannot be written.
    static void registerClass(const QString& clsid, const QString& library);
    // Removes the class; nothing when it is not there.
    static void unregisterClass(const QString& clsid);
    // The library registered for the class, if any (whether it may be loaded is another matter:
    // the registry and the library must both pass the trust check).
    static std::optional<QString> lookup(const QString& clsid);
};

} // namespace kestu::pdf
