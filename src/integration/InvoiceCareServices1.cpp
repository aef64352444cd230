// NF-e retrieval service: document style, wide strings, in the freight platform's service
// namespace. Its two results are strings registered under their own XML names.

#include "integration/ContractNamespaces.h"
#include "integration/ContractUnits.h"
#include "integration/UnitBuilder.h"

namespace kestu::integration {

void registerInvoiceCareServices1() {
    const QString unit = QStringLiteral("InvoiceCareServices1");
    // The unit counts as registered once an interface carries its name, so a repeated call leaves
    // before it builds the same types again.
    if (UnitBuilder::isRegistered(unit))
        return;
    UnitBuilder b(unit);
    const QString ns = contractNamespaces().platformService;
    // Both result types have to exist before addInterface(), which looks up "ObterDadosNFeResult"
    // by name and throws for one that is not declared.
    b.addStringType(QStringLiteral("ObterDadosNFeResult"), ns);
    b.addStringType(QStringLiteral("ObterListagemNFeResult"), ns);
    // The placeholder follows ns directly, so any separator before the operation name has to be
    // the end of ns itself.
    b.addInterface({QStringLiteral("InvoiceCareServicesSoap"),
                    QStringLiteral("{FD8528D2-28B5-6B58-DB7B-2B480F856475}"), ns, QStringLiteral("utf-8"),
                    ns + QStringLiteral("%operationName%"), soap::Style::Document, true},
                   {
                       {"ObterDadosNFe",
                        {{"userName", "string"}, {"Password", "string"}, {"chaveNFe", "string"}},
                        "ObterDadosNFeResult"},
                       {"ObterListagemNFe",
                        {{"userName", "string"},
                         {"Password", "string"},
                         {"tipoNfe", "int"},
                         {"PeriodoMesAno", "string"}},
                        "ObterListagemNFeResult"},
                   });
    // The builder owns the two string types until this call moves them to the type registry.
    b.finish();
}

} // namespace kestu::integration
