#pragma once

// A data object of a registered data class: the run time's remotable base. Its properties
// are the class's XML elements, in declaration order. Each property remembers whether it
// was assigned, because properties with a stored test are written to a message only after
// an assignment (the value-and-flag pattern); an assigned empty string is still assigned.
//
// Ownership: the object owns what its object-valued properties hold (nested data objects,
// date-time and decimal wrappers) and every element of its array properties, and nothing
// else. Replacing a held object frees the one it held.
//
// Assignments are checked against the declaration and throw std::invalid_argument for an
// unknown property, a value of the wrong kind, an enumeration value the type does not
// declare, a nested object of the wrong class or text that is not an XML document.

#include "platform/soap/RemotableType.h"
#include "platform/soap/SchemaObject.h"

#include <QByteArray>
#include <QList>
#include <QVariant>

#include <memory>
#include <vector>

namespace kestu::soap {

class RemotableObject : public SchemaObject {
public:
    // Throws std::invalid_argument unless cls is a data class.
    explicit RemotableObject(const RemotableType* cls);
    // Frees each held object, clearing its reference first, in property order; then, for
    // each array property, its elements in index order, clearing each slot, and empties it.
    ~RemotableObject() override;

    const RemotableType* remotableClass() const { return m_class; }
    const QList<PropertyInfo>& properties() const { return m_properties; }
    // The property's position, or -1.
    int indexOf(const QString& property) const;

    bool isAssigned(const QString& property) const;

    // Scalars: strings, integers, bytes, small integers, Booleans, variants, enumeration
    // value names, named string types and XML documents (as text); for an array of bytes,
    // the bytes as a QByteArray.
    void setValue(const QString& property, const QVariant& value);
    QVariant value(const QString& property) const;

    // Nested data objects and date-time / decimal wrappers; nullptr assigns nil.
    void setObject(const QString& property, std::unique_ptr<SchemaObject> object);
    SchemaObject* object(const QString& property) const;

    // Arrays of data objects.
    void appendItem(const QString& property, std::unique_ptr<RemotableObject> item);
    const std::vector<std::unique_ptr<RemotableObject>>& items(const QString& property) const;
    // Arrays of scalars (strings, integers, enumeration value names, ...).
    void setScalarItems(const QString& property, const QVariantList& items);
    QVariantList scalarItems(const QString& property) const;
    // Assigns an empty array: the element is then written, with no items.
    void clearItems(const QString& property);

private:
    struct Slot {
        bool assigned = false;
        QVariant value;
        std::unique_ptr<SchemaObject> object;
        std::vector<std::unique_ptr<RemotableObject>> items;
        QVariantList scalarItems;
    };

    int require(const QString& property) const;
    void checkScalar(const PropertyInfo& p, const QVariant& value, TypeKind kind,
                     const RemotableType* type) const;

    const RemotableType* m_class;
    QList<PropertyInfo> m_properties;
    std::vector<Slot> m_slots;
};

} // namespace kestu::soap
