// The registries the contract modules fill at load, read in-process. What each unit registers
// as a whole (interfaces, GUIDs, operations, types and counts) is compared with
// contracts.golden.json through kestu-contracts (ContractsToolTest.cpp).

#include "ContractsFixture.h"

#include "integration/ContractNamespaces.h"
#include "integration/FreightVocabulary.h"
#include "platform/soap/RemotableObject.h"
#include "platform/soap/XmlWriter.h"

#include <QSet>
#include <QXmlStreamReader>

using namespace kestu;
using namespace kestu::integration;
using namespace kestu::integration::test;
using soap::ElementFlag;
using soap::InvokableRegistry;
using soap::RemotableTypeRegistry;
using soap::TypeKind;

TEST_F(ContractsTest, EachUnitRegistersOncePerLoadClassesFirst) {
    const qsizetype types = RemotableTypeRegistry::instance().types().size();
    initializeUnits();
    EXPECT_EQ(RemotableTypeRegistry::instance().types().size(), types);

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
    EXPECT_EQ(apply->param(QStringLiteral("OwnerData"))->mode, soap::PassingMode::Var);
    EXPECT_EQ(apply->param(QStringLiteral("ErrorCount"))->mode, soap::PassingMode::Out);
    EXPECT_FALSE(cep.method(QStringLiteral("AS_Execute"))->hasResult());
    EXPECT_EQ(cep.method(QStringLiteral("ConsultaEndereco"))->param(QStringLiteral("limit"))->type.kind,
              TypeKind::Integer);
    EXPECT_EQ(cep.method(QStringLiteral("ConsultaCep"))->result.type, &type("WS_CEP", "CepStructArray"));
    EXPECT_EQ(type("WS_CEP", "CepStructArray").itemType.type, &type("WS_CEP", "CepStruct"));
    EXPECT_EQ(type("WS_CEP", "CepStruct").ns, QStringLiteral("urn:ActionWebService"));
    EXPECT_EQ(type("WS_MDE", "NFeStruct").ns, QStringLiteral("urn:U_KAV"));
    EXPECT_EQ(iface("IKAV").method(QStringLiteral("XmlArmazenado"))->result.kind, TypeKind::Byte);

    const soap::MethodInfo* averba = iface("ATMWebSvrPortType").method(QStringLiteral("averbaATM"));
    ASSERT_NE(averba, nullptr);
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
    EXPECT_EQ(execute->resultFlags, ElementFlag::Optional | ElementFlag::Unqualified);
    EXPECT_EQ(execute->resultItemName, QStringLiteral("fields"));
    EXPECT_EQ(execute->param(QStringLiteral("arg0"))->flags, soap::ElementFlags(ElementFlag::Unqualified));
    const soap::RemotableType& request = type("WS_PamCard", "requestTO");
    ASSERT_EQ(request.properties.size(), 2);
    EXPECT_EQ(request.properties[0].flags, ElementFlag::Optional | ElementFlag::Unqualified);
    EXPECT_EQ(request.properties[1].flags, ElementFlag::Optional | ElementFlag::Unbounded |
                                               ElementFlag::Nillable | ElementFlag::Unqualified);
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
            EXPECT_EQ(m.resultFlags, ElementFlag::Optional | ElementFlag::Nillable);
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
                    EXPECT_EQ(p.flags, soap::ElementFlags(ElementFlag::Nillable));
                    break;
                case TypeKind::String:
                    EXPECT_TRUE(p.ns.isEmpty());
                    EXPECT_EQ(p.flags, soap::ElementFlags(ElementFlag::Nillable));
                    break;
                case TypeKind::Enumeration:
                    EXPECT_TRUE(p.ns.isEmpty());
                    EXPECT_EQ(p.flags, soap::ElementFlags());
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

// The settings' keys are the namespaces' and one address per registered unit; any other key is
// refused by name (control characters escaped, so that the message cannot drive the terminal), and
// the value is never quoted.
TEST_F(ContractsTest, TheSettingsRefuseUnknownKeysAndAddressesOfNoUnitByName) {
    EXPECT_EQ(ContractNamespaces::units(), InvokableRegistry::instance().units());
    QHash<QString, QString> addresses;
    for (const QString& unit : InvokableRegistry::instance().units())
        addresses.insert(QStringLiteral("address.") + unit, QStringLiteral("https://h.test/") + unit);
    EXPECT_EQ(ContractNamespaces::fromSettings(addresses).addresses.size(), 12);

    const QString secret = QStringLiteral("https://user:s3cret@h.test/");
    const struct {
        QString key, value;
        const char* message;
    } refused[] = {
        {QStringLiteral("address.NoSuchUnit"), secret,
         "[contracts] address.NoSuchUnit: not a contract setting"},
        {QStringLiteral("address.wscargas"), secret, "[contracts] address.wscargas: not a contract setting"},
        {QStringLiteral("address."), secret, "[contracts] address.: not a contract setting"},
        {QStringLiteral("platform_namspace"), secret,
         "[contracts] platform_namspace: not a contract setting"},
        {QStringLiteral("address.WSCargas"), QStringLiteral("ftp://h.test/"),
         "[contracts] address.WSCargas: not an http or https address"},
        {QStringLiteral("message_namespace"), QStringLiteral("not a uri"),
         "[contracts] message_namespace: not an absolute URI"},
        {QStringLiteral("platform_namespace"), QStringLiteral("http://www.w3.org/XML/1998/namespace"),
         "[contracts] platform_namespace: a namespace XML reserves"},
        {QStringLiteral("address.\x1b[2J") + QChar(0x9B) + QStringLiteral("\x07"), secret,
         "[contracts] address.\\x1b[2J\\x9b\\x07: not a contract setting"},
        {QStringLiteral("platform_") + QChar(0x202E) + QStringLiteral("ecapseman"), secret,
         "[contracts] platform_\\u202eecapseman: not a contract setting"},
    };
    for (const auto& r : refused) {
        try {
            ContractNamespaces::fromSettings({{r.key, r.value}});
            ADD_FAILURE() << "accepted " << r.message;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
}

TEST_F(ContractsTest, EachUnitDeclaresTheTypeCountsOfItsDescription) {
    const struct {
        const char* unit;
        int classes;
        int enumerations;
        int arrays;
    } table[] = {
        {"WS_CEP", 1, 0, 1},
        {"WSIntegracaoRavex", 35, 0, 16},
        {"WSIntegracaoSafeTrace", 0, 0, 0},
        {"WSCargas", 468, 91, 89},
        {"WSNFe", 174, 50, 30},
        {"WSCTe", 238, 62, 49},
        {"WSMDFe", 94, 32, 17},
        {"InvoiceCareServices1", 0, 0, 0},
        {"WS_MDE", 1, 0, 1},
        {"U_RoterizacaoVisilogWS", 0, 0, 0},
        {"WS_PamCard", 2, 0, 1},
        {"U_AverbacaoSeguroATM", 0, 0, 0},
    };
    QStringList order;
    for (const auto& row : table) {
        order << QLatin1String(row.unit);
        int counts[3] = {};
        for (const soap::RemotableType* t : RemotableTypeRegistry::instance().typesOfUnit(order.last())) {
            counts[0] += t->kind == TypeKind::Class ? 1 : 0;
            counts[1] += t->kind == TypeKind::Enumeration ? 1 : 0;
            counts[2] += t->kind == TypeKind::Array ? 1 : 0;
        }
        EXPECT_EQ(counts[0], row.classes) << row.unit;
        EXPECT_EQ(counts[1], row.enumerations) << row.unit;
        EXPECT_EQ(counts[2], row.arrays) << row.unit;
    }
    EXPECT_EQ(InvokableRegistry::instance().units(), order);
}

TEST_F(ContractsTest, EveryFreightVocabularyTypeIsRegisteredInItsOwnNamespace) {
    const ContractNamespaces ns;
    for (const freight::VocabularyType& t : freight::vocabulary()) {
        const auto found =
            RemotableTypeRegistry::instance().findByXmlName(t.name, freight::namespaceOf(t.path, ns));
        ASSERT_FALSE(found.isEmpty()) << t.qualifiedName().toStdString();
        for (const soap::RemotableType* r : found) {
            EXPECT_EQ(r->kind, t.kind == freight::Kind::Complex       ? TypeKind::Class
                               : t.kind == freight::Kind::Enumeration ? TypeKind::Enumeration
                                                                      : TypeKind::Array)
                << t.qualifiedName().toStdString();
        }
    }
    // The names found under several paths: one element class per path, each written in the
    // namespace of its path.
    for (const char* name :
         {"Motorista", "Empresa", "Pedido", "Produto", "CTe", "Filial", "Carregamento", "CentroResultado"}) {
        QSet<QString> namespaces;
        for (const freight::VocabularyType& t : freight::vocabulary()) {
            if (t.kind != freight::Kind::Complex || t.name != QLatin1String(name))
                continue;
            const QString uri = freight::namespaceOf(t.path, ns);
            namespaces.insert(uri);
            const soap::RemotableType* element = nullptr;
            for (const soap::RemotableType* r : RemotableTypeRegistry::instance().findByXmlName(t.name, uri))
                element = r->base ? r : element;
            ASSERT_NE(element, nullptr) << name << " in " << t.path.toStdString();
            const soap::RemotableObject object(element);
            QXmlStreamReader reader(soap::XmlWriter::write(object, soap::Style::Document));
            reader.readNextStartElement();
            EXPECT_EQ(reader.name(), QLatin1String(name));
            EXPECT_EQ(reader.namespaceUri(), uri);
        }
        EXPECT_GE(namespaces.size(), 2) << name;
    }
}
