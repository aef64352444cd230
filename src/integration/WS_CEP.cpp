// Postal-code lookup of the host suite's document server (rpc, wide strings).

#include "integration/ContractUnits.h"
#include "integration/DataProviderOperations.h"
#include "integration/UnitBuilder.h"

namespace kestu::integration {

namespace {

// Static, because the copies in the operation list refer to its argument lists.
const OperationDecl CepOperations[] = {
    {"ConsultaCep", {{"pHashAut", "string"}, {"cep", "string"}, {"pInfo", "string"}}, "CepStructArray"},
    {"ConsultaEndereco",
     {{"pHashAut", "string"},
      {"endereco", "string"},
      {"bairro", "string"},
      {"nome_munic", "string"},
      {"uf", "string"},
      {"limit", "int"},
      {"pInfo", "string"}},
     "CepStructArray"},
};

} // namespace

// Declares the types first, then the interface, then calls finish; the order matters because
// addInterface resolves type names against what the builder already holds.
void registerWS_CEP() {
    const QString unit = QStringLiteral("WS_CEP");
    if (UnitBuilder::isRegistered(unit))
        return;
    UnitBuilder b(unit);
    const QString dataNs = QStringLiteral("urn:ActionWebService");
    // The array names its item class by text, so CepStruct must stay spelled the same in both
    // lists and in the operations' result type CepStructArray; resolve throws on a name it does
    // not know.
    b.addTypes(dataNs,
               {
                   {"CepStruct",
                    {{"cod_munic", "string"},
                     {"cep", "string"},
                     {"endereco", "string"},
                     {"uf", "string"},
                     {"nome_munic", "string"},
                     {"bairro", "string"}}},
               },
               {{"CepStructArray", "CepStruct"}});

    // The shared data-provider operations come first and the two postal-code ones follow. A name
    // present in both lists would be a duplicate operation, which is rejected with
    // std::invalid_argument.
    QList<OperationDecl> operations = dataProviderOperations();
    operations += QList<OperationDecl>(std::begin(CepOperations), std::end(CepOperations));
    const QString ns = QStringLiteral("urn:U_KAV-IKAVCep");
    // The action pattern is built from the interface namespace, not from dataNs: ConsultaCep gets
    // urn:U_KAV-IKAVCep#ConsultaCep.
    b.addInterface({QStringLiteral("IKAVCep"), QStringLiteral("{FBC15975-7967-BAC4-3087-4AD43087F34B}"), ns,
                    QStringLiteral("utf-8"), ns + QStringLiteral("#%operationName%"), soap::Style::Rpc, true},
                   operations);
    b.finish();
}

} // namespace kestu::integration
