// MDF-e service of the freight-management platform: cargo manifests.

#include "integration/ContractUnits.h"
#include "integration/FreightContract.h"

namespace kestu::integration {

namespace {

// Each row gives an operation's name, its arguments in order and its result type, with types
// written as names that must match a scalar or declared type exactly. The four searches that can
// return many manifests take inicio and limite as their last arguments and share one paged result
// type; BuscarMDFePorProtocolo asks for a single manifest, so it has neither. The period search
// takes its dates as strings, whereas dataEvento is a dateTime. The array has static storage
// because copies of its rows still refer to the argument lists held here.
const OperationDecl MdfeOperations[] = {
    {"BuscarMDFes",
     {{"protocoloIntegracaoCarga", "int"},
      {"tipoDocumentoRetorno", "TipoDocumentoRetorno"},
      {"inicio", "int"},
      {"limite", "int"}},
     "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU"},
    {"BuscarMDFesPorCarga",
     {{"protocoloIntegracaoCarga", "int"},
      {"tipoDocumentoRetorno", "TipoDocumentoRetorno"},
      {"inicio", "int"},
      {"limite", "int"}},
     "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU"},
    {"BuscarMDFesPorPeriodo",
     {{"dataInicial", "string"},
      {"dataFinal", "string"},
      {"tipoDocumentoRetorno", "TipoDocumentoRetorno"},
      {"inicio", "int"},
      {"limite", "int"}},
     "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU"},
    {"BuscarMDFePorProtocolo",
     {{"protocoloMDFe", "int"}, {"tipoDocumentoRetorno", "TipoDocumentoRetorno"}},
     "RetornoOfMDFeUBGeyIFJ"},
    {"SolicitarEncerramentoMDFePorChaveCTe", {{"chaveCTe", "string"}}, "RetornoOfboolean"},
    {"EnviarArquivoXMLMDFe", {{"arquivo", "StreamBody"}}, "RetornoOfstring"},
    {"ConsultaStatusMDFePorChaveCTe", {{"chaveCTe", "string"}}, "RetornoOfStatusMDFeCgwIm_SdB"},
    {"SolicitarEmissaoMDFe", {{"mdfeManual", "MDFeManual"}}, "RetornoOfProtocoloMDFeManualUBGeyIFJ"},
    {"BuscarMDFesPorMDFeManual",
     {{"protocoloIntegracaoMDFeManual", "int"},
      {"tipoDocumentoRetorno", "TipoDocumentoRetorno"},
      {"inicio", "int"},
      {"limite", "int"}},
     "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU"},
    {"EnviarMDFeAquaviario", {{"mdfeAquaviario", "MDFeAquaviario"}}, "RetornoOfboolean"},
    {"AtualizarSituacaoMDFeAquaviario",
     {{"chaveMDFe", "string"},
      {"statusMDFe", "StatusMDFe"},
      {"protocolo", "string"},
      {"dataEvento", "dateTime"},
      {"mensagemRetornoSefaz", "string"},
      {"motivo", "string"}},
     "RetornoOfboolean"},
};

} // namespace

// Makes no UnitBuilder itself: unit name, interface name, GUID and operations go to
// registerFreightContract in one description. The operation list is built from the bounds of the
// table, so a row added there is passed on without a change here.
void registerWSMDFe() {
    registerFreightContract({"WSMDFe",
                             "IMDFe",
                             "{5C66A51F-2581-396D-29FE-2EF0CA825275}",
                             QList<OperationDecl>(std::begin(MdfeOperations), std::end(MdfeOperations)),
                             {94, 32, 17}});
}

} // namespace kestu::integration
