/*
 * Runs the contract registrations one after another and builds the field-map lists last, while
 * shutdown releases only those lists and does not undo the registrations.
 */
#include "integration/IntegrationUnits.h"

#include "integration/ContractUnits.h"
#include "integration/FieldMap.h"

namespace kestu::integration {

void initializeUnits() {
    registerWS_CEP();
    registerWSIntegracaoRavex();
    registerWSIntegracaoSafeTrace();
    registerWSCargas();
    registerWSNFe();
    registerWSCTe();
    registerWSMDFe();
    registerInvoiceCareServices1();
    registerWS_MDE();
    registerU_RoterizacaoVisilogWS();
    registerWS_PamCard();
    registerU_AverbacaoSeguroATM();
    buildFieldMapLists();
}

void finalizeUnits() {
    releaseFieldMapLists();
}

} // namespace kestu::integration
