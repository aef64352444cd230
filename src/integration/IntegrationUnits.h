#pragma once

// The start-up and shutdown sections of the integration modules, which the library's load
// sequence runs when the host loads and unloads the library.
//
// initializeUnits(): registers the twelve web-service contracts with the SOAP run time's
// registries, in their fixed order (WS_CEP, WSIntegracaoRavex, WSIntegracaoSafeTrace,
// WSCargas, WSNFe, WSCTe, WSMDFe, InvoiceCareServices1, WS_MDE, U_RoterizacaoVisilogWS,
// WS_PamCard, U_AverbacaoSeguroATM), then builds the five field-map lists. The contracts
// are only declared: nothing obtains a proxy or calls a service.
//
// finalizeUnits(): frees the field-map lists; a second call frees nothing. The contract
// registrations stay until the run time's registries go with the library.

namespace kestu::integration {
void initializeUnits();
void finalizeUnits();
} // namespace kestu::integration
