#pragma once

// The shapes in which the contract modules declare their web-service contracts: plain
// tables of operations, arguments, classes and properties that UnitBuilder walks to make
// the run time's registrations. Type names in the tables are the module's class and type
// names ("Retorno2", "ArrayOfEntrega") or the scalar names "string", "int", "smallint",
// "byte", "boolean", "variant", "dateTime", "decimal" and "xml"; the freight platform's
// tables name types by XML name, qualified as "path:Name" where a name lives in several
// data paths.

#include "platform/soap/ElementFlags.h"

#include <QtGlobal>

#include <initializer_list>

namespace kestu::integration {

struct ArgDecl {
    const char* name;
    const char* type;
    soap::PassingMode mode = soap::PassingMode::Value;
    const char* itemName = nullptr; // element name of an array argument's items
};

struct OperationDecl {
    const char* name;
    std::initializer_list<ArgDecl> args;
    const char* result = nullptr; // nullptr: the operation returns nothing
};

// How a property is written: its element flags, whether it has a stored test (written only
// once assigned) and whether it refers to a schema element.
struct Marks {
    quint8 flags = 0;
    bool stored = false;
    bool reference = false;
};

inline constexpr Marks Always{};                  // required, always written
inline constexpr Marks OptionalStored{1, true};   // [o,s]
inline constexpr Marks Nillable{4, false};        // [n], always written
inline constexpr Marks SchemaRef{0, false, true}; // [r]

struct PropertyDecl {
    const char* name;
    const char* type;
    Marks marks = Always;
    const char* itemName = nullptr; // element name of an array property's items
};

struct ClassDecl {
    const char* xmlName;
    std::initializer_list<PropertyDecl> properties;
    // Declared as a type class and an element class of the same XML name.
    bool elementPair = false;
};

struct ArrayDecl {
    const char* xmlName;
    const char* itemType;
    bool elementPair = false;
};

} // namespace kestu::integration
