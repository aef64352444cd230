// Route-planning service: document style, in the freight platform's service namespace.

#include "integration/ContractNamespaces.h"
#include "integration/ContractUnits.h"
#include "integration/UnitBuilder.h"

namespace kestu::integration {

void registerU_RoterizacaoVisilogWS() {
    const QString unit = QStringLiteral("U_RoterizacaoVisilogWS");
    // Keeps a repeated call from registering the interface twice; it works because addInterface()
    // below records the interface under this unit name.
    if (UnitBuilder::isRegistered(unit))
        return;
    UnitBuilder b(unit);
    // The configured namespace is read once, at registration, and the text is copied into both the
    // interface and its SOAP action.
    const QString ns = contractNamespaces().platformService;
    // The Document style makes addInterface() register the document and literal options as well.
    // The final false turns wide strings off for this interface, and all arguments, the dates
    // included, are plain strings.
    b.addInterface({QStringLiteral("VisiLog_Rotas_PRO_WSSoap"),
                    QStringLiteral("{9077118E-58D1-808B-0617-66BCB229FBDB}"), ns, QStringLiteral("utf-8"),
                    ns + QStringLiteral("%operationName%"), soap::Style::Document, false},
                   {
                       {"getRotas",
                        {{"SeacAut", "string"},
                         {"Lote", "string"},
                         {"status", "string"},
                         {"codRota", "string"},
                         {"date", "string"}},
                        "string"},
                       {"deletePedidosLote",
                        {{"SeacAut", "string"}, {"Lote", "string"}, {"Justificativa", "string"}},
                        "string"},
                       {"getRotasPer",
                        {{"SeacAut", "string"},
                         {"Lote", "string"},
                         {"status", "string"},
                         {"codRota", "string"},
                         {"dateI", "string"},
                         {"dateF", "string"}},
                        "string"},
                   });
    // No types were declared, so this only closes the builder.
    b.finish();
}

} // namespace kestu::integration
