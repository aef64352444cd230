#include "integration/ContractNamespaces.h"

namespace kestu::integration {

namespace {

ContractNamespaces& current() {
    static ContractNamespaces namespaces;
    return namespaces;
}

} // namespace

const ContractNamespaces& contractNamespaces() {
    return current();
}

void setContractNamespaces(const ContractNamespaces& namespaces) {
    current() = namespaces;
}

} // namespace kestu::integration
