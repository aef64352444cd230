#pragma once

// Registration of one of the freight platform's four service contracts from its operation
// table. The contract module's types are first the vocabulary types its operations reach: each
// result's envelope, what the envelope carries (a page envelope, an array, a data type or an
// enumeration), each array's item type and each argument's type. Each service's description
// declares more than that (what those types hold in turn), in numbers the contract states: the
// module then declares further vocabulary types, in the vocabulary's order, until it has as many
// data classes, enumerations and array types as its description - first the types no contract
// registered before it, so that every vocabulary type is registered by some contract, then the
// others. Envelopes are declared only where an operation answers in them, and an array brings
// its item type along. Which further types a description holds is not known here (the types'
// fields are not), so this order is the rule; the counts are the contract's.
//
// Every complex type becomes a type/element class pair; operations answer in the element
// named after the operation with "Result", optional and nillable, in the envelopes' data
// namespace; arguments of data types carry their type's namespace and are nillable, string
// arguments are nillable, enumeration arguments are plain required elements, and integer,
// Boolean, date-time and decimal arguments keep the defaults.

#include "integration/ContractTables.h"

#include <QList>
#include <QString>

namespace kestu::integration {

// The freight units' tables pass most arguments by value.
inline constexpr auto Value = soap::PassingMode::Value;

// How many types a service's description declares: data classes (two per complex type, the
// type class and the element class), enumerations and array types.
struct DeclaredTypeCounts {
    int dataClasses;
    int enumerations;
    int arrays;
};

struct FreightContractDecl {
    const char* unit;
    const char* interfaceName;
    const char* guid;
    QList<OperationDecl> operations;
    DeclaredTypeCounts counts;
};

// Throws std::invalid_argument when the operations reach more types than the counts allow, or
// the vocabulary cannot fill them.
void registerFreightContract(const FreightContractDecl& contract);

} // namespace kestu::integration
