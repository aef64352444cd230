#pragma once

// The run time's remotable-type registry: every data class, enumeration, array type and
// named string type of the registered contracts, under its XML name and namespace, in the
// order the contract modules registered them. Contract modules fill it at library load;
// the XML writer and the developer tools read it.

#include "platform/soap/RemotableType.h"

#include <QList>

#include <deque>
#include <memory>

namespace kestu::soap {

class RemotableTypeRegistry {
public:
    static RemotableTypeRegistry& instance();

    RemotableTypeRegistry() = default;
    RemotableTypeRegistry(const RemotableTypeRegistry&) = delete;
    RemotableTypeRegistry& operator=(const RemotableTypeRegistry&) = delete;

    // Takes the description over; the returned pointer stays valid until clear().
    // Throws std::invalid_argument for a description without a name, XML name or unit.
    const RemotableType* registerType(std::unique_ptr<RemotableType> type);

    // States the element name of the items of an array property of a registered class.
    // Throws std::invalid_argument for an unknown class or property, or a non-array property.
    void registerExternalPropertyName(const RemotableType* cls, const QString& property,
                                      const QString& itemName);

    QList<const RemotableType*> types() const;
    QList<const RemotableType*> typesOfUnit(const QString& unit) const;
    // Every registration under an XML name; with a namespace, only those in it.
    QList<const RemotableType*> findByXmlName(const QString& xmlName, const QString& ns = QString()) const;
    // The type a unit declared under a class or type name, or nullptr.
    const RemotableType* find(const QString& unit, const QString& name) const;

    // Forgets every registration. The run time's own teardown, and tests that load twice.
    void clear();

private:
    RemotableType* mutableType(const RemotableType* type);

    std::deque<std::unique_ptr<RemotableType>> m_types;
};

} // namespace kestu::soap
