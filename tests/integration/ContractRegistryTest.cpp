#include "ContractsFixture.h"

#include "integration/ContractNamespaces.h"

#include <QSet>

using namespace kestu;
using namespace kestu::integration;
using namespace kestu::integration::test;
using soap::ElementFlag;
using soap::InvokableRegistry;
using soap::RemotableTypeRegistry;
using soap::TypeKind;

namespace {

struct Counts {
    int classes = 0;
    int enumerations = 0;
    int arrays = 0;
    int stringTypes = 0;
};

Counts countsOf(const QString& unit) {
    Counts c;
    for (const soap::RemotableType* t : RemotableTypeRegistry::instance().typesOfUnit(unit)) {
        c.classes += t->kind == TypeKind::Class;
        c.enumerations += t->kind == TypeKind::Enumeration;
        c.arrays += t->kind == TypeKind::Array;
        c.stringTypes += t->kind == TypeKind::StringType;
    }
    return c;
}

} // namespace

TEST_F(ContractsTest, TwelveUnitsRegisterInOrderWithTheirInterfaces) {
    const ContractNamespaces ns;
    const struct {
        const char* unit;
        const char* iface;
        const char* guid;
        int operations;
        soap::Style style;
        bool wide;
        const char* encoding;
        QString ns;
        QString action; // the action of the interface's first operation; empty: none
    } expected[] = {
        {"WS_CEP", "IKAVCep", "{FBC15975-7967-BAC4-3087-4AD43087F34B}", 9, soap::Style::Rpc, true, "utf-8",
         "urn:U_KAV-IKAVCep", "urn:U_KAV-IKAVCep#AS_ApplyUpdates"},
        {"WSIntegracaoRavex", "SiviraFullWebServiceSoap", "{E24CA0A5-92F0-51BF-1AA6-0E95E3A55D99}", 27,
         soap::Style::Document, false, "utf-8", ns.tripMonitoring,
         ns.tripMonitoring + "/sgrImportarProgramacao"},
        {"WSIntegracaoRavex", "SiviraFullWebServiceHttpGet", "{B967EE7D-5068-8102-A688-E873E4CF59D9}", 11,
         soap::Style::Rpc, false, "utf-8", ns.tripMonitoring, QString()},
        {"WSIntegracaoRavex", "SiviraFullWebServiceHttpPost", "{6C49A10C-1583-6431-6EDC-3E776CC236E0}", 11,
         soap::Style::Rpc, false, "utf-8", ns.tripMonitoring, QString()},
        {"WSIntegracaoSafeTrace", "LeitorCarnesWS", "{A48CE8A4-A109-2C0F-7C19-6F8A7CD753CD}", 1,
         soap::Style::Document, true, "UTF-8", ns.meatTraceability, QString()},
        {"WSCargas", "ICargas", "{84AE44A1-D31A-3469-0250-07F89224BC94}", 101, soap::Style::Document, false,
         "utf-8", ns.platformService, ns.platformService + "ICargas/GerarEncaixeRetira"},
        {"WSNFe", "INFe", "{962A44B6-80C1-3A54-84D7-09A893F36BCC}", 34, soap::Style::Document, false, "utf-8",
         ns.platformService, ns.platformService + "INFe/BuscarNotasFiscaisVinculadas"},
        {"WSCTe", "ICTe", "{34419398-8DEB-8BCA-3692-08ABF2F5E622}", 42, soap::Style::Document, false, "utf-8",
         ns.platformService, ns.platformService + "ICTe/BuscarAverbacaoCTes"},
        {"WSMDFe", "IMDFe", "{5C66A51F-2581-396D-29FE-2EF0CA825275}", 11, soap::Style::Document, false,
         "utf-8", ns.platformService, ns.platformService + "IMDFe/BuscarMDFes"},
        {"InvoiceCareServices1", "InvoiceCareServicesSoap", "{FD8528D2-28B5-6B58-DB7B-2B480F856475}", 2,
         soap::Style::Document, true, "utf-8", ns.platformService, ns.platformService + "ObterDadosNFe"},
        {"WS_MDE", "IKAV", "{6607CE3B-B9F4-6F4A-23F9-A2B5F01AC181}", 9, soap::Style::Rpc, true, "utf-8",
         "urn:U_KAV-IKAV", "urn:U_KAV-IKAV#AS_ApplyUpdates"},
        {"U_RoterizacaoVisilogWS", "VisiLog_Rotas_PRO_WSSoap", "{9077118E-58D1-808B-0617-66BCB229FBDB}", 3,
         soap::Style::Document, false, "utf-8", ns.platformService, ns.platformService + "getRotas"},
        {"WS_PamCard", "WSTransacional", "{A6A849BF-5D18-B19D-674A-39B261FB9539}", 1, soap::Style::Document,
         false, "", ns.freightPayment, QString()},
        {"U_AverbacaoSeguroATM", "ATMWebSvrPortType", "{7B838219-78E4-EEC2-9CDB-E58C0CBE8435}", 7,
         soap::Style::Rpc, true, "ISO-8859-1", "urn:ATMWebSvr", "urn:ATMWebSvr#averbaCTe"},
    };
    const QList<const soap::InterfaceInfo*> registered = InvokableRegistry::instance().interfaces();
    ASSERT_EQ(registered.size(), std::size(expected));
    QStringList units;
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        const soap::InterfaceInfo& r = *registered[qsizetype(i)];
        SCOPED_TRACE(e.iface);
        if (units.isEmpty() || units.last() != QLatin1String(e.unit))
            units << QLatin1String(e.unit);
        EXPECT_EQ(r.unit, QLatin1String(e.unit));
        EXPECT_EQ(r.name, QLatin1String(e.iface));
        EXPECT_EQ(r.guid, QUuid::fromString(QLatin1String(e.guid)));
        EXPECT_EQ(r.methods.size(), e.operations);
        EXPECT_EQ(r.style(), e.style);
        EXPECT_EQ(r.wideStrings, e.wide);
        EXPECT_EQ(r.encoding, QLatin1String(e.encoding));
        EXPECT_EQ(r.ns, e.ns);
        EXPECT_EQ(r.hasDefaultSoapAction, !e.action.isEmpty());
        EXPECT_EQ(r.soapAction(r.methods.first().name), e.action);
    }
    EXPECT_EQ(InvokableRegistry::instance().units(), units);
    EXPECT_EQ(units.size(), 12);
}

TEST_F(ContractsTest, TypeCountsPerUnit) {
    // The freight platform's figures are what its operations reach directly: the fields of
    // its data types are not declared, so nothing beyond them is reached.
    const struct {
        const char* unit;
        int classes, enumerations, arrays, stringTypes;
    } expected[] = {
        {"WS_CEP", 1, 0, 1, 0},
        {"WSIntegracaoRavex", 35, 0, 16, 0},
        {"WSIntegracaoSafeTrace", 0, 0, 0, 0},
        {"WSCargas", 160, 2, 21, 0},
        {"WSNFe", 52, 1, 9, 0},
        {"WSCTe", 76, 1, 12, 0},
        {"WSMDFe", 22, 2, 2, 0},
        {"InvoiceCareServices1", 0, 0, 0, 2},
        {"WS_MDE", 1, 0, 1, 0},
        {"U_RoterizacaoVisilogWS", 0, 0, 0, 0},
        {"WS_PamCard", 2, 0, 1, 0},
        {"U_AverbacaoSeguroATM", 0, 0, 0, 0},
    };
    for (const auto& e : expected) {
        const Counts c = countsOf(QLatin1String(e.unit));
        EXPECT_EQ(c.classes, e.classes) << e.unit;
        EXPECT_EQ(c.enumerations, e.enumerations) << e.unit;
        EXPECT_EQ(c.arrays, e.arrays) << e.unit;
        EXPECT_EQ(c.stringTypes, e.stringTypes) << e.unit;
    }
}

TEST_F(ContractsTest, EachUnitRegistersOncePerLoadClassesFirst) {
    const qsizetype types = RemotableTypeRegistry::instance().types().size();
    initializeUnits();
    EXPECT_EQ(RemotableTypeRegistry::instance().types().size(), types);
    EXPECT_EQ(InvokableRegistry::instance().interfaces().size(), 14);

    for (const QString& unit : InvokableRegistry::instance().units()) {
        bool pastClasses = false;
        for (const soap::RemotableType* t : RemotableTypeRegistry::instance().typesOfUnit(unit)) {
            if (t->kind != TypeKind::Class) {
                pastClasses = true;
            } else {
                EXPECT_FALSE(pastClasses) << unit.toStdString() << ": class " << t->name.toStdString()
                                          << " after an enumeration or array";
            }
        }
    }
}

TEST_F(ContractsTest, SmallContractsInFull) {
    const soap::InterfaceInfo& cep = iface("IKAVCep");
    const soap::MethodInfo* apply = cep.method(QStringLiteral("AS_ApplyUpdates"));
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(apply->params.size(), 5);
    EXPECT_EQ(apply->param(QStringLiteral("OwnerData"))->mode, soap::PassingMode::Var);
    EXPECT_EQ(apply->param(QStringLiteral("ErrorCount"))->mode, soap::PassingMode::Out);
    EXPECT_FALSE(cep.method(QStringLiteral("AS_Execute"))->hasResult());
    EXPECT_EQ(cep.method(QStringLiteral("ConsultaEndereco"))->param(QStringLiteral("limit"))->type.kind,
              TypeKind::Integer);
    EXPECT_EQ(cep.method(QStringLiteral("ConsultaCep"))->result.type, &type("WS_CEP", "CepStructArray"));
    EXPECT_EQ(type("WS_CEP", "CepStructArray").itemType.type, &type("WS_CEP", "CepStruct"));
    EXPECT_EQ(type("WS_CEP", "CepStruct").ns, QStringLiteral("urn:ActionWebService"));
    EXPECT_EQ(type("WS_MDE", "NFeStruct").ns, QStringLiteral("urn:U_KAV"));
    EXPECT_EQ(type("WS_MDE", "NFeStruct").properties.size(), 14);
    EXPECT_EQ(iface("IKAV").method(QStringLiteral("XmlArmazenado"))->result.kind, TypeKind::Byte);

    const soap::MethodInfo* averba = iface("ATMWebSvrPortType").method(QStringLiteral("averbaATM"));
    ASSERT_NE(averba, nullptr);
    EXPECT_EQ(averba->params.size(), 3 + 46);
    for (const soap::ParamInfo& p : averba->params)
        EXPECT_EQ(p.type.kind, TypeKind::String) << p.name.toStdString();

    const soap::MethodInfo* listing =
        iface("InvoiceCareServicesSoap").method(QStringLiteral("ObterListagemNFe"));
    EXPECT_EQ(listing->result.kind, TypeKind::StringType);
    EXPECT_EQ(listing->result.type->xmlName, QStringLiteral("ObterListagemNFeResult"));

    // The freight-payment operation answers in an unqualified "return" element whose items are
    // named "fields", and takes its request unqualified.
    const soap::MethodInfo* execute = iface("WSTransacional").method(QStringLiteral("execute"));
    EXPECT_EQ(execute->returnName, QStringLiteral("return"));
    EXPECT_EQ(execute->resultFlags.toInt(), 9);
    EXPECT_EQ(execute->resultItemName, QStringLiteral("fields"));
    EXPECT_EQ(execute->param(QStringLiteral("arg0"))->flags.toInt(), 8);
    const soap::RemotableType& request = type("WS_PamCard", "requestTO");
    ASSERT_EQ(request.properties.size(), 2);
    EXPECT_EQ(request.properties[0].flags.toInt(), 9);
    EXPECT_EQ(request.properties[1].flags.toInt(), 15);
    EXPECT_EQ(request.properties[1].itemName, QStringLiteral("fields"));
}

TEST_F(ContractsTest, GravarLogReturnsNothingInAllThreeBindings) {
    for (const char* binding :
         {"SiviraFullWebServiceSoap", "SiviraFullWebServiceHttpGet", "SiviraFullWebServiceHttpPost"}) {
        const soap::MethodInfo* log = iface(binding).method(QStringLiteral("GravarLog"));
        ASSERT_NE(log, nullptr) << binding;
        EXPECT_FALSE(log->hasResult()) << binding;
        EXPECT_EQ(log->params.size(), 4) << binding;
    }
}

TEST_F(ContractsTest, HttpBindingsPassEveryArgumentAsText) {
    const soap::InterfaceInfo& soapBinding = iface("SiviraFullWebServiceSoap");
    for (const char* binding : {"SiviraFullWebServiceHttpGet", "SiviraFullWebServiceHttpPost"}) {
        const soap::InterfaceInfo& http = iface(binding);
        for (const soap::MethodInfo& m : http.methods) {
            const soap::MethodInfo* twin = soapBinding.method(m.name);
            ASSERT_NE(twin, nullptr) << m.name.toStdString();
            ASSERT_EQ(m.params.size(), twin->params.size()) << m.name.toStdString();
            for (qsizetype i = 0; i < m.params.size(); ++i) {
                EXPECT_EQ(m.params[i].name, twin->params[i].name);
                EXPECT_EQ(m.params[i].type.kind, TypeKind::String) << binding << " " << m.name.toStdString();
            }
            // The same results, as the schema's elements rather than its types.
            if (m.result.type && m.result.type->kind == TypeKind::Class) {
                EXPECT_EQ(m.result.type->base, twin->result.type) << m.name.toStdString();
            }
        }
    }
    const struct {
        const char* operation;
        const char* argument;
        TypeKind soapKind;
    } typed[] = {
        {"CancelarViagem", "IdViagem", TypeKind::Integer},
        {"RetornarViagemDevolucao", "periodoHoras", TypeKind::Integer},
        {"RetornarViagemDevolucao", "viagemFechadas", TypeKind::Boolean},
        {"sgrRetornaReservasCliente", "dtInicial", TypeKind::DateTime},
        {"sgrRetornaReservasCliente", "IdUnidade", TypeKind::Integer},
    };
    for (const auto& t : typed) {
        EXPECT_EQ(soapBinding.method(QLatin1String(t.operation))->param(QLatin1String(t.argument))->type.kind,
                  t.soapKind)
            << t.operation << "." << t.argument;
    }
}

TEST_F(ContractsTest, FreightOperationsAnswerInEnvelopesAndDescribeTheirArguments) {
    const ContractNamespaces ns;
    const QString envelopeNs = ns.dataNamespace(QStringLiteral("SGT.WebService"));
    for (const char* name : {"ICargas", "INFe", "ICTe", "IMDFe"}) {
        const soap::InterfaceInfo& i = iface(name);
        for (const soap::MethodInfo& m : i.methods) {
            SCOPED_TRACE(m.name.toStdString());
            ASSERT_EQ(m.result.kind, TypeKind::Class);
            EXPECT_TRUE(m.result.type->xmlName.startsWith(QLatin1String("RetornoOf")));
            EXPECT_EQ(m.result.type->ns, envelopeNs);
            EXPECT_EQ(m.returnName, m.name + QStringLiteral("Result"));
            EXPECT_EQ(m.resultFlags.toInt(), 5);
            EXPECT_EQ(m.resultNs, envelopeNs);
            // A page of records comes as a PaginacaoOf envelope inside the RetornoOf one.
            const bool paged = m.param(QStringLiteral("inicio")) && m.param(QStringLiteral("limite"));
            const soap::RemotableType* resultType = m.result.type;
            const soap::PropertyInfo object = resultType->properties.at(3);
            ASSERT_EQ(object.name, QStringLiteral("Objeto"));
            if (paged) {
                ASSERT_NE(object.type.type, nullptr);
                EXPECT_TRUE(object.type.type->xmlName.startsWith(QLatin1String("PaginacaoOf")));
                EXPECT_EQ(object.type.type->properties.at(0).type.kind, TypeKind::Array);
            }
            for (const soap::ParamInfo& p : m.params) {
                SCOPED_TRACE(p.name.toStdString());
                EXPECT_EQ(p.mode, soap::PassingMode::Value);
                switch (p.type.kind) {
                case TypeKind::Class:
                case TypeKind::Array:
                    EXPECT_TRUE(p.hasInfo);
                    EXPECT_EQ(p.ns, p.type.type->ns);
                    EXPECT_EQ(p.flags.toInt(), 4);
                    break;
                case TypeKind::String:
                    EXPECT_TRUE(p.ns.isEmpty());
                    EXPECT_EQ(p.flags.toInt(), 4);
                    break;
                case TypeKind::Enumeration:
                    EXPECT_TRUE(p.ns.isEmpty());
                    EXPECT_EQ(p.flags.toInt(), 0);
                    break;
                default:
                    EXPECT_FALSE(p.hasInfo);
                    break;
                }
            }
        }
    }
    const soap::MethodInfo* groupLoads = iface("ICargas").method(QStringLiteral("AgruparCargas"));
    const soap::ParamInfo* protocols = groupLoads->param(QStringLiteral("ProtocoloCargas"));
    EXPECT_EQ(protocols->ns, ns.serializationArrays);
    EXPECT_EQ(protocols->arrayItemName, QStringLiteral("int"));
    const soap::ParamInfo* arquivo =
        iface("IMDFe").method(QStringLiteral("EnviarArquivoXMLMDFe"))->param(QStringLiteral("arquivo"));
    EXPECT_EQ(arquivo->ns, ns.message);
    EXPECT_EQ(arquivo->type.type->itemType.kind, TypeKind::Byte);
    const soap::MethodInfo* situacao =
        iface("IMDFe").method(QStringLiteral("AtualizarSituacaoMDFeAquaviario"));
    EXPECT_EQ(situacao->param(QStringLiteral("dataEvento"))->type.kind, TypeKind::DateTime);
    EXPECT_EQ(situacao->param(QStringLiteral("statusMDFe"))->type.type->values.size(), 13);
    EXPECT_EQ(iface("ICTe")
                  .method(QStringLiteral("BuscarCTes"))
                  ->param(QStringLiteral("tipoDocumentoRetorno"))
                  ->type.type->values,
              (QStringList{QStringLiteral("Nenhum"), QStringLiteral("PDF"), QStringLiteral("XML"),
                           QStringLiteral("Todos")}));
}

TEST_F(ContractsTest, TypeNamesUnderSeveralPathsGetOnePairPerNamespace) {
    // In every unit, classes of one XML name and namespace are a type class and the element
    // class derived from it (or a class alone); one XML name in several namespaces gives
    // several pairs.
    for (const QString& unit : InvokableRegistry::instance().units()) {
        QHash<QString, QList<const soap::RemotableType*>> byName;
        for (const soap::RemotableType* t : RemotableTypeRegistry::instance().typesOfUnit(unit)) {
            if (t->kind == TypeKind::Class)
                byName[t->xmlName + QLatin1Char('{') + t->ns + QLatin1Char('}')].append(t);
        }
        for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
            const auto& group = it.value();
            ASSERT_LE(group.size(), 2) << unit.toStdString() << " " << it.key().toStdString();
            if (group.size() == 2) {
                EXPECT_EQ(group[0]->base, nullptr);
                EXPECT_EQ(group[1]->base, group[0]) << it.key().toStdString();
                EXPECT_TRUE(group[1]->properties.isEmpty());
            }
        }
    }
    const ContractNamespaces ns;
    const struct {
        const char* name;
        const char* path;
    } carregamento[] = {
        {"Carregamento2", "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira"},
        {"Carregamento", "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira"},
        {"Carregamento3", "Dominio.ObjetosDeValor.Embarcador.Carga"},
        {"Carregamento4", "Dominio.ObjetosDeValor.Embarcador.Carga"},
    };
    for (const auto& c : carregamento) {
        EXPECT_EQ(type("WSCargas", c.name).xmlName, QStringLiteral("Carregamento"));
        EXPECT_EQ(type("WSCargas", c.name).ns, ns.dataNamespace(QLatin1String(c.path))) << c.name;
    }
}

TEST_F(ContractsTest, NamespacesByRoleComeFromConfiguration) {
    ContractNamespaces custom;
    custom.platformService = QStringLiteral("http://example.test/sgt/");
    custom.dataContractPrefix = QStringLiteral("http://example.test/data/");
    custom.tripMonitoring = QStringLiteral("http://example.test/ravex");
    soap::clearRegistries();
    setContractNamespaces(custom);
    initializeUnits();
    EXPECT_EQ(iface("ICargas").soapAction(QStringLiteral("AdicionarCarga")),
              QStringLiteral("http://example.test/sgt/ICargas/AdicionarCarga"));
    EXPECT_EQ(type("WSCargas", "RetornoOfboolean").ns,
              QStringLiteral("http://example.test/data/SGT.WebService"));
    EXPECT_EQ(type("WSIntegracaoRavex", "Viagem").ns, QStringLiteral("http://example.test/ravex"));
    EXPECT_EQ(iface("SiviraFullWebServiceSoap").soapAction(QStringLiteral("Autenticar")),
              QStringLiteral("http://example.test/ravex/Autenticar"));
}
