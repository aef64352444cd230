#pragma once

// XML facts about one element of a contract: how it may occur in a message and how an
// argument travels. Shared by the type registry (properties) and the invokable registry
// (arguments and results).

#include <QFlags>

namespace kestu::soap {

// The bit values are the ones the service descriptions use, so a flag set prints as the
// number a reader of the contract expects (1, 4, 5, 9, 15).
enum class ElementFlag : quint8 {
    Optional = 1,    // minOccurs="0"
    Unbounded = 2,   // maxOccurs="unbounded": array items repeat in place of a wrapper element
    Nillable = 4,    // may be written as xsi:nil="true"
    Unqualified = 8, // written without a namespace
};
Q_DECLARE_FLAGS(ElementFlags, ElementFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ElementFlags)

// How an argument is passed: by value (const), by reference (var) or as an output (out).
enum class PassingMode : quint8 { Value, Var, Out };

// Message style of an interface's operations.
enum class Style : quint8 { Rpc, Document };

} // namespace kestu::soap
