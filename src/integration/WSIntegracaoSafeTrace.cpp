// Meat-traceability reader service: one document-style operation with wide strings.

#include "integration/ContractNamespaces.h"
#include "integration/ContractUnits.h"
#include "integration/UnitBuilder.h"

namespace kestu::integration {

// Declares no types of its own: the operation uses only the scalar string, so addInterface can
// resolve everything without a prior addTypes.
void registerWSIntegracaoSafeTrace() {
    const QString unit = QStringLiteral("WSIntegracaoSafeTrace");
    if (UnitBuilder::isRegistered(unit))
        return;
    UnitBuilder b(unit);
    // The empty QString in fifth place means that the interface gets no default SOAP action; the
    // final true selects wide strings.
    b.addInterface(
        {QStringLiteral("LeitorCarnesWS"), QStringLiteral("{A48CE8A4-A109-2C0F-7C19-6F8A7CD753CD}"),
         contractNamespaces().meatTraceability, QStringLiteral("UTF-8"), QString(), soap::Style::Document,
         true},
        {
            {"xml", {{"xml", "string"}, {"codigoEmpresa", "string"}, {"senha", "string"}}, "string"},
        });
    b.finish();
}

} // namespace kestu::integration
