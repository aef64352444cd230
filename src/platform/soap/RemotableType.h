#pragma once

// The description of one type that the remotable-type registry knows: a data class, an
// enumeration, an array type or a string registered under its own XML name. Contract
// modules build these from their declaration tables; data objects and the XML writer read
// them. A registered description never changes address while the registry holds it.

#include "platform/soap/ElementFlags.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kestu::soap {

class RemotableType;

enum class TypeKind : quint8 {
    None,     // no value: the result of an operation that returns nothing
    String,   // text; "wide" strings of some contracts are the same on the wire
    Integer,  // 32-bit signed
    Byte,     // 8-bit unsigned
    SmallInt, // 16-bit signed
    Boolean,
    Variant,     // any scalar, written with its own text form
    DateTime,    // held as an XSDateTime object
    Decimal,     // held as an XSDecimal object
    XmlDocument, // a whole XML document, e.g. an embedded schema
    Class,       // a data class (RemotableType)
    Enumeration, // values written by name (RemotableType)
    Array,       // a dynamic array of data objects or scalars (RemotableType)
    StringType,  // a string registered under its own XML name (RemotableType)
};

// A property's, argument's or result's type: a scalar kind, or a registered type.
struct TypeRef {
    TypeKind kind = TypeKind::None;
    const RemotableType* type = nullptr;

    static TypeRef scalar(TypeKind k) { return TypeRef{k, nullptr}; }
    static TypeRef of(const RemotableType* t);

    // True for kinds a data object holds as an owned object (data objects and schema wrappers).
    bool isObject() const {
        return kind == TypeKind::Class || kind == TypeKind::DateTime || kind == TypeKind::Decimal;
    }
    // The type's name as a contract reader knows it: the class name, or the XML schema name.
    QString displayName() const;
    // The XML schema type name of a scalar kind ("string", "int", "dateTime", ...).
    static QString schemaName(TypeKind k);
};

struct PropertyInfo {
    QString name;
    TypeRef type;
    ElementFlags flags;
    // True when the property follows the value-and-flag pattern: it is written only after
    // it was assigned. False: always written.
    bool storedTest = false;
    // The element name of each array item, when the items carry their own name (the
    // "external property name" of the run time). Empty: the item type's XML name.
    QString itemName;
    // For XmlDocument properties that refer to a schema element: the held document is
    // written in place of the property's element.
    bool reference = false;
};

class RemotableType {
public:
    TypeKind kind = TypeKind::Class;
    QString name;    // the class or type name in the contract module (e.g. "Retorno2")
    QString xmlName; // the name it is registered under (e.g. "Retorno")
    QString ns;      // the namespace it is registered in
    QString unit;    // the contract module that declared it

    // Class: the type class an element class derives from, and the class's own properties.
    const RemotableType* base = nullptr;
    QList<PropertyInfo> properties;
    // Enumeration: the value names, in order.
    QStringList values;
    // Array: the item type.
    TypeRef itemType;

    // Every property of a class in writing order: the base's first.
    QList<PropertyInfo> allProperties() const;
    bool derivesFrom(const RemotableType* other) const;
};

inline TypeRef TypeRef::of(const RemotableType* t) {
    return TypeRef{t->kind, t};
}

} // namespace kestu::soap
