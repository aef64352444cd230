#pragma once

// The start-up sections of the twelve contract modules, one function per module. Each
// registers its module's interfaces and types with the run time's registries, once per
// load: a module whose interfaces are registered already does nothing.
// initializeUnits() calls them in the registration order of the contracts.

namespace kestu::integration {

void registerWS_CEP();
void registerWSIntegracaoRavex();
void registerWSIntegracaoSafeTrace();
void registerWSCargas();
void registerWSNFe();
void registerWSCTe();
void registerWSMDFe();
void registerInvoiceCareServices1();
void registerWS_MDE();
void registerU_RoterizacaoVisilogWS();
void registerWS_PamCard();
void registerU_AverbacaoSeguroATM();

} // namespace kestu::integration
