/*
 * Holds the registered type descriptions in one process-wide list and answers lookups by scanning
 * it in registration order. Registration hands out const pointers; a later change goes back
 * through mutableType, which finds the owned object by its address. Nothing here locks, so callers
 * must not register while others read.
 */
#include "platform/soap/RemotableTypeRegistry.h"

#include <stdexcept>

namespace kestu::soap {

RemotableTypeRegistry& RemotableTypeRegistry::instance() {
    static RemotableTypeRegistry registry;
    return registry;
}

const RemotableType* RemotableTypeRegistry::registerType(std::unique_ptr<RemotableType> type) {
    if (!type || type->name.isEmpty() || type->xmlName.isEmpty() || type->unit.isEmpty())
        throw std::invalid_argument("remotable type without name, XML name or unit");
    if (type->kind == TypeKind::Array && type->itemType.kind == TypeKind::None)
        throw std::invalid_argument("array type without item type: " + type->name.toStdString());
    // The deque holds pointers, so growing it moves no description and earlier returned addresses
    // stay good.
    m_types.push_back(std::move(type));
    return m_types.back().get();
}

// Compares addresses without reading through the argument, so null or an unregistered description
// simply gives nullptr.
RemotableType* RemotableTypeRegistry::mutableType(const RemotableType* type) {
    for (const auto& t : m_types) {
        if (t.get() == type)
            return t.get();
    }
    return nullptr;
}

void RemotableTypeRegistry::registerExternalPropertyName(const RemotableType* cls, const QString& property,
                                                         const QString& itemName) {
    RemotableType* t = mutableType(cls);
    if (!t || t->kind != TypeKind::Class)
        throw std::invalid_argument("external property name for an unregistered class");
    // Searches only the class's own properties. An inherited one must be named on the base that
    // declares it, or the call ends in the throw below.
    for (PropertyInfo& p : t->properties) {
        if (p.name == property) {
            if (p.type.kind != TypeKind::Array)
                throw std::invalid_argument("external item name for a non-array property: " +
                                            property.toStdString());
            p.itemName = itemName;
            return;
        }
    }
    throw std::invalid_argument("external property name for unknown property " + t->name.toStdString() + "." +
                                property.toStdString());
}

QList<const RemotableType*> RemotableTypeRegistry::types() const {
    QList<const RemotableType*> all;
    all.reserve(qsizetype(m_types.size()));
    for (const auto& t : m_types)
        all.append(t.get());
    return all;
}

QList<const RemotableType*> RemotableTypeRegistry::typesOfUnit(const QString& unit) const {
    QList<const RemotableType*> found;
    for (const auto& t : m_types) {
        if (t->unit == unit)
            found.append(t.get());
    }
    return found;
}

QList<const RemotableType*> RemotableTypeRegistry::findByXmlName(const QString& xmlName,
                                                                 const QString& ns) const {
    QList<const RemotableType*> found;
    for (const auto& t : m_types) {
        if (t->xmlName == xmlName && (ns.isEmpty() || t->ns == ns))
            found.append(t.get());
    }
    return found;
}

// With two registrations of the same unit and name, the earlier one is returned.
const RemotableType* RemotableTypeRegistry::find(const QString& unit, const QString& name) const {
    for (const auto& t : m_types) {
        if (t->unit == unit && t->name == name)
            return t.get();
    }
    return nullptr;
}

void RemotableTypeRegistry::clear() {
    m_types.clear();
}

} // namespace kestu::soap
