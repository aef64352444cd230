#pragma once

// Turns one contract module's declarations into the run time's registrations, in the order
// a module makes them: for each interface the interface itself, its default SOAP action, its
// invoke options, method and parameter information (addInterface and the calls after it);
// then, at finish(), the data classes, the enumerations, array types and named string types,
// and the external item names of array properties.
//
// Class names follow the contract modules' rule: a complex type declared as a type/element
// pair gets "X2" (or X3, X4, ... when taken in the unit) for the type class and "X" (or the
// next free number) for the element class, which derives from it and adds nothing; every
// other type keeps its XML name unless that is taken.
//
// Malformed declarations (unknown type names, duplicate operations) throw
// std::invalid_argument: they are faults of the tables, found the first time the library
// loads.

#include "integration/ContractTables.h"
#include "platform/soap/InvokableInterface.h"
#include "platform/soap/RemotableType.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace kestu::integration {

struct InterfaceDecl {
    QString name;
    QString guid;
    QString ns;
    QString encoding;   // empty: none
    QString soapAction; // pattern with "%operationName%"; empty: no default action
    soap::Style style = soap::Style::Rpc;
    bool wideStrings = false;
    soap::Binding binding = soap::Binding::Soap;
};

class UnitBuilder {
public:
    explicit UnitBuilder(const QString& unit);
    ~UnitBuilder();

    QString unit() const { return m_unit; }

    // True when this unit's interfaces are registered already: a unit registers once per load.
    static bool isRegistered(const QString& unit);

    soap::RemotableType* addClass(const QString& xmlName, const QString& ns, bool elementPair = false);
    soap::RemotableType* addEnumeration(const QString& xmlName, const QString& ns, const QStringList& values);
    // The item type may be set later through the returned description.
    soap::RemotableType* addArray(const QString& xmlName, const QString& ns, soap::TypeRef item,
                                  bool elementPair = false);
    soap::RemotableType* addStringType(const QString& xmlName, const QString& ns);

    // The element class of a type class declared as a pair, or nullptr.
    soap::RemotableType* elementOf(const soap::RemotableType* typeClass) const;
    // A declared type by its class or type name, or nullptr.
    soap::RemotableType* type(const QString& name) const;
    // The kind a scalar name stands for ("string", "int", ...), or None.
    static soap::TypeKind scalarKind(const QString& name);
    // A scalar name or a declared type's name; throws for anything else.
    soap::TypeRef resolve(const QString& name) const;

    // Declares a table's classes, then its arrays, then the classes' properties, so that
    // properties and arrays can name any type of the table.
    void addTypes(const QString& ns, const QList<ClassDecl>& classes, const QList<ArrayDecl>& arrays = {});
    void addProperty(soap::RemotableType* cls, const PropertyDecl& property);
    // A property whose type the caller resolved; its item name, if any, waits for step 8.
    void addProperty(soap::RemotableType* cls, soap::PropertyInfo property);

    // Operations whose argument and result types resolve through resolve().
    QList<soap::MethodInfo> resolveOperations(const QList<OperationDecl>& operations) const;
    // Registers the interface (steps 1 to 3) with its operations, whose types resolve
    // through resolve(); returns the interface's GUID for the method and parameter steps.
    QUuid addInterface(const InterfaceDecl& decl, std::initializer_list<OperationDecl> operations);
    QUuid addInterface(const InterfaceDecl& decl, const QList<OperationDecl>& operations);
    // Same, for operations whose types were resolved by the caller.
    QUuid addResolvedInterface(const InterfaceDecl& decl, QList<soap::MethodInfo> methods);

    // Registers the unit's types (steps 6 to 8). Call once, after the interfaces.
    void finish();

    // Counts of declared types, as the contracts state them per unit.
    int classCount() const;
    int enumerationCount() const;
    int arrayCount() const;

private:
    QString freeName(const QString& xmlName, int firstNumber, bool plainFirst) const;
    soap::RemotableType* declare(std::unique_ptr<soap::RemotableType> type);

    QString m_unit;
    std::vector<std::unique_ptr<soap::RemotableType>> m_types;
    QHash<QString, soap::RemotableType*> m_byName;
    QHash<const soap::RemotableType*, soap::RemotableType*> m_elements;
    // Array item names wait for step 8, after the classes are registered.
    QList<std::pair<soap::RemotableType*, soap::PropertyInfo>> m_itemNames;
    bool m_finished = false;
};

} // namespace kestu::integration
