#pragma once

// Getting hold of component objects: a running instance registered as active in this process,
// or a new one from the library the registry names for the class. Libraries stay loaded once
// loaded, as objects of theirs may be alive anywhere.

#include "ComponentTypes.h"

#include <QString>
#include <stdexcept>

namespace kestu::pdf {

// A failing component status, with the component's own message.
class ComError : public std::runtime_error {
public:
    ComError(HResult status, const QString& message);
    HResult status() const { return m_status; }

private:
    HResult m_status;
};

class ComponentFactory {
public:
    // A new object of the class, asked for the interface. Throws ComError: the class is not
    // registered, its library is not trusted or cannot be loaded, or the object refuses.
    static void* createInstance(const QString& clsid, const char* iid);

    // The active object of the class in this process asked for the interface, or null.
    static void* activeObject(const QString& clsid, const char* iid);
    // Makes an object the active one of its class (counted); null revokes.
    static void registerActiveObject(const QString& clsid, IComponent* object);
};

// Throws ComError for a failing status, with the object's message when it gave one.
void check(HResult status, IComponent* object, const QString& what);

} // namespace kestu::pdf
