#pragma once

// Registration of one of the freight platform's four service contracts from its operation
// table. The contract module's types are the vocabulary types its operations reach: each
// result's envelope, what the envelope carries (a page envelope, an array, a data type or an
// enumeration), each array's item type and each argument's type. What those types hold in
// turn is in the platform's service descriptions and is not reached here.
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

struct FreightContractDecl {
    const char* unit;
    const char* interfaceName;
    const char* guid;
    QList<OperationDecl> operations;
};

void registerFreightContract(const FreightContractDecl& contract);

} // namespace kestu::integration
