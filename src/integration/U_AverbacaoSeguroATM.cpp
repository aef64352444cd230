// Cargo-insurance endorsement service: rpc, wide strings, Latin-1 encoded messages. Every
// argument and result is text; the endorsement data of averbaATM travels field by field.

#include "integration/ContractUnits.h"
#include "integration/UnitBuilder.h"

namespace kestu::integration {

// Describes the whole service as one interface and passes it to the builder, which resolves the
// type names and registers the interface. As "string" is a scalar name, no type has to be declared
// first, unlike in a contract whose operations name types of their own.
void registerU_AverbacaoSeguroATM() {
    const QString unit = QStringLiteral("U_AverbacaoSeguroATM");
    // The test finds the interface that addInterface() registers below under this same unit name.
    // The name given to the builder and the one tested must therefore stay equal, or a second call
    // would register the interface again.
    if (UnitBuilder::isRegistered(unit))
        return;
    UnitBuilder b(unit);
    // Serves both as the interface's namespace and as the start of its SOAP action, so changing it
    // changes both. With averbaNFe in the placeholder, the action reads urn:ATMWebSvr#averbaNFe.
    const QString ns = QStringLiteral("urn:ATMWebSvr");
    // With the Rpc style, addInterface() registers no document or literal invoke options.
    // Operation and argument names are stored exactly as spelled here, and arguments keep the
    // order of their list. Each operation begins with usuario, senha and codatm. Operation names
    // must differ within the interface, as a repeated one throws before anything is registered.
    b.addInterface(
        {QStringLiteral("ATMWebSvrPortType"), QStringLiteral("{7B838219-78E4-EEC2-9CDB-E58C0CBE8435}"), ns,
         QStringLiteral("ISO-8859-1"), ns + QStringLiteral("#%operationName%"), soap::Style::Rpc, true},
        {
            {"averbaCTe",
             {{"usuario", "string"}, {"senha", "string"}, {"codatm", "string"}, {"xmlCTe", "string"}},
             "string"},
            {"averbaCTe20",
             {{"usuario", "string"}, {"senha", "string"}, {"codatm", "string"}, {"xmlCTe", "string"}},
             "string"},
            {"averbaNFe",
             {{"usuario", "string"}, {"senha", "string"}, {"codatm", "string"}, {"xmlNFe", "string"}},
             "string"},
            {"averbaNFe20",
             {{"usuario", "string"}, {"senha", "string"}, {"codatm", "string"}, {"xmlNFe", "string"}},
             "string"},
            {"averbaATM",
             {{"usuario", "string"},
              {"senha", "string"},
              {"codatm", "string"},
              {"Serie", "string"},
              {"Numero", "string"},
              {"UFOrigem", "string"},
              {"UFDestino", "string"},
              {"Urbano", "string"},
              {"TipoMercadoria", "string"},
              {"ValorMercadoria", "string"},
              {"Placa", "string"},
              {"CodigoLiberacao", "string"},
              {"CPFMotorista", "string"},
              {"CNPJEmissor", "string"},
              {"OCD", "string"},
              {"IC", "string"},
              {"RI", "string"},
              {"TranspProprio", "string"},
              {"DataEmissao", "string"},
              {"TipoDocto", "string"},
              {"TipoTransporte", "string"},
              {"TipoMovimento", "string"},
              {"TaxaRCFDC", "string"},
              {"PercursoComplementar", "string"},
              {"PercursoComplementarTransporte", "string"},
              {"PercursoComplementarUFOrigem", "string"},
              {"PercursoComplementarUFDestino", "string"},
              {"RGMotorista", "string"},
              {"Ramo", "string"},
              {"Filial", "string"},
              {"Rastreado", "string"},
              {"Escolta", "string"},
              {"Observacoes", "string"},
              {"ValorContainner", "string"},
              {"ValorAcessorios", "string"},
              {"MeiosProprios", "string"},
              {"DataEmbarque", "string"},
              {"ValorFrete", "string"},
              {"ValorDespesas", "string"},
              {"ValorImpostos", "string"},
              {"ValorLucrosEsperados", "string"},
              {"ValorAvarias", "string"},
              {"CodigoDaMercadoria", "string"},
              {"HoraEmbarque", "string"},
              {"CEPOrigem", "string"},
              {"CEPDestino", "string"},
              {"CNPJDDR", "string"},
              {"MercadoriaNova", "string"},
              {"TipoDeViagem", "string"}},
             "string"},
            {"listaErros", {{"usuario", "string"}, {"senha", "string"}, {"codatm", "string"}}, "string"},
            {"AddBackMail",
             {{"usuario", "string"},
              {"senha", "string"},
              {"codatm", "string"},
              {"aplicacao", "string"},
              {"assunto", "string"},
              {"remetentes", "string"},
              {"destinatarios", "string"},
              {"corpo", "string"},
              {"chave", "string"},
              {"chaveresp", "string"}},
             "string"},
        });
    // With no types declared, nothing goes to the type registry here; the interface was already
    // registered by addInterface(). The call closes the builder, after which declaring a type or
    // finishing again throws.
    b.finish();
}

} // namespace kestu::integration
