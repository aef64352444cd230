/*
 * Finds or creates component objects and turns failing statuses into ComError. Creation goes from
 * class identifier to registry entry, to the checks on registry and library, to loading, and last
 * to the library's exported creation function. Active objects are kept in a process-wide table
 * that holds one reference to each; it has no lock.
 */
#include "ComponentFactory.h"

#include "ComponentRegistry.h"

#include "platform/system/LibraryLoader.h"
#include "platform/system/TrustedFile.h"

#include <QHash>

namespace kestu::pdf {

namespace {

QHash<QString, IComponent*>& activeObjects() {
    static QHash<QString, IComponent*> objects;
    return objects;
}

// The unsigned cast keeps a negative status from printing with a minus sign. kFail first becomes
// "0x80004005", toUpper() makes the prefix "0X", and the replacement restores the small x.
QString hex(HResult status) {
    return QStringLiteral("0x%1").arg(quint32(status), 8, 16, QChar(u'0')).toUpper().replace(u'X', u'x');
}

} // namespace

ComError::ComError(HResult status, const QString& message)
    : std::runtime_error(QStringLiteral("%1 (%2)").arg(message, hex(status)).toStdString())
    , m_status(status) {}

void check(HResult status, IComponent* object, const QString& what) {
    if (!failed(status))
        return;
    // The message is fetched straight after the failing call, because it is valid only until the
    // next call on the object.
    const char* message = object ? object->ErrorMessage() : nullptr;
    throw ComError(status, message && *message ? QString::fromUtf8(message) : what);
}

void* ComponentFactory::createInstance(const QString& clsid, const char* iid) {
    const std::optional<QString> library = ComponentRegistry::lookup(clsid);
    if (!library)
        throw ComError(kClassNotRegistered, QStringLiteral("Class not registered: %1").arg(clsid));
    QString why;
    // Both checks come before the load, since loading a library can already run its code.
    if (system::trustedFile(ComponentRegistry::path(), &why).isEmpty() ||
        system::trustedLibrary(*library, &why).isEmpty())
        throw ComError(kAccessDenied, QStringLiteral("Component %1 refused: %2").arg(clsid, why));
    void* handle = system::LibraryLoader::load(*library);
    if (!handle)
        throw ComError(
            kErrorInLibrary,
            QStringLiteral("Cannot load %1: %2").arg(*library, system::LibraryLoader::lastError()));
    const auto create =
        reinterpret_cast<CreateInstanceFunction>(system::LibraryLoader::symbol(handle, "DllCreateInstance"));
    if (!create)
        throw ComError(kErrorInLibrary, QStringLiteral("%1 is not a component library").arg(*library));
    void* object = nullptr;
    const HResult status = create(clsid.toUtf8().constData(), iid, &object);
    // A success status with no object is reported as kFail, so the error never carries a status
    // that reads as success.
    if (failed(status) || !object)
        throw ComError(failed(status) ? status : kFail,
                       QStringLiteral("%1 did not create an object of %2").arg(*library, clsid));
    return object;
}

// The result carries its own reference, which the caller must release, and may be cast only to the
// interface that iid names.
void* ComponentFactory::activeObject(const QString& clsid, const char* iid) {
    IComponent* object = activeObjects().value(clsid.toUpper());
    void* wanted = nullptr;
    if (object && !failed(object->QueryInterface(iid, &wanted)))
        return wanted;
    return nullptr;
}

void ComponentFactory::registerActiveObject(const QString& clsid, IComponent* object) {
    IComponent* previous = activeObjects().take(clsid.toUpper());
    if (object) {
        // The new object is counted before the previous one is released, so registering the same
        // object again cannot destroy it in between.
        object->AddRef();
        activeObjects().insert(clsid.toUpper(), object);
    }
    if (previous)
        previous->Release();
}

} // namespace kestu::pdf
