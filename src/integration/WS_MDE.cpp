// Received NF-e documents of the host suite's document server (rpc, wide strings).

#include "integration/ContractUnits.h"
#include "integration/DataProviderOperations.h"
#include "integration/UnitBuilder.h"

namespace kestu::integration {

namespace {

// Static, because the copies in the operation list refer to its argument lists.
const OperationDecl MdeOperations[] = {
    {"XmlArmazenado", {{"grupo", "string"}, {"chave", "string"}}, "byte"},
    {"ConsultaNotasDestinadas",
     {{"grupo", "string"},
      {"cnpj", "string"},
      {"datainicial", "string"},
      {"datafinal", "string"},
      {"limit", "int"},
      {"customwhere", "string"}},
     "NFeStructArray"},
};

} // namespace

// Registers the unit in one pass with a local builder: types, then the interface that refers to
// them, then finish. The builder is gone on return, so nothing can be added to the unit afterwards
// through it.
void registerWS_MDE() {
    const QString unit = QStringLiteral("WS_MDE");
    // A repeated call within one load ends here, before a builder exists or anything is declared
    // twice.
    if (UnitBuilder::isRegistered(unit))
        return;
    UnitBuilder b(unit);
    const QString dataNs = QStringLiteral("urn:U_KAV");
    // The types live in urn:U_KAV while the interface below uses urn:U_KAV-IKAV, so the two
    // namespaces must not be merged. Dates in NFeStruct are plain strings; only nnf, codnf and
    // eventos are int.
    b.addTypes(dataNs,
               {
                   {"NFeStruct",
                    {{"chave", "string"},
                     {"situacao", "string"},
                     {"serie", "string"},
                     {"dtautorizacao", "string"},
                     {"dtemissao", "string"},
                     {"dtcancelamento", "string"},
                     {"docdestinatario", "string"},
                     {"nomedestinatario", "string"},
                     {"cnpj", "string"},
                     {"nnf", "int"},
                     {"codnf", "int"},
                     {"xmldestinatario", "string"},
                     {"eventos", "int"},
                     {"email", "string"}}},
               },
               {{"NFeStructArray", "NFeStruct"}});

    // This is a local copy of the shared list, so appending the two operations of this service
    // affects this interface alone.
    QList<OperationDecl> operations = dataProviderOperations();
    operations += QList<OperationDecl>(std::begin(MdeOperations), std::end(MdeOperations));
    const QString ns = QStringLiteral("urn:U_KAV-IKAV");
    // NFeStructArray, the result of ConsultaNotasDestinadas, is looked up during this call and
    // must have been declared by addTypes above.
    b.addInterface({QStringLiteral("IKAV"), QStringLiteral("{6607CE3B-B9F4-6F4A-23F9-A2B5F01AC181}"), ns,
                    QStringLiteral("utf-8"), ns + QStringLiteral("#%operationName%"), soap::Style::Rpc, true},
                   operations);
    // The data class and its array are registered only here, after the interface, and this may run
    // once per builder.
    b.finish();
}

} // namespace kestu::integration
