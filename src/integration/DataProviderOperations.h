#pragma once

// The seven operations of the component framework's remote data-provider interface, with
// which the host suite's document-server contracts (WS_CEP, WS_MDE) begin.

#include "integration/ContractTables.h"

#include <QList>

namespace kestu::integration {

QList<OperationDecl> dataProviderOperations();

} // namespace kestu::integration
