/*
 * Checks the XML that XmlWriter produces for registered contract types. Each test takes a type
 * descriptor from the registries that the base fixture fills, builds a RemotableObject on it, sets
 * values, child objects or items, and writes it in Document or Rpc style. Most checks then go
 * through outline(), which flattens the bytes into one line per element, so that names, order,
 * nesting, namespaces and nil marks are compared and prefixes or spacing are not. Expected
 * namespaces come from a default ContractNamespaces, the same values the fixture installs before
 * each test.
 */
#include "ContractsFixture.h"

#include "platform/soap/RemotableObject.h"
#include "platform/soap/XSDateTime.h"
#include "platform/soap/XSDecimal.h"
#include "platform/soap/XmlWriter.h"

#include <QXmlStreamReader>

using namespace kestu;
using namespace kestu::integration;
using namespace kestu::integration::test;
using soap::RemotableObject;
using soap::Style;
using soap::XmlWriter;

namespace {

// Nil is looked up by namespace and local name, so the prefix that the writer picks for the
// attribute does not matter.
const QString Xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// "depth name {namespace} text", plus " nil" for nil elements; the root is depth 0.
QStringList outline(const QByteArray& xml) {
    // Lines are in document order. For <a><b>x</b></a> without namespaces the result is "0 a {}"
    // and "1 b {} x". Attributes other than nil are left out, so a test that cares about them must
    // look at the raw bytes.
    QStringList lines;
    QXmlStreamReader reader(xml);
    // Starts below zero because the count goes up before the line is written, which puts the root
    // at 0.
    int depth = -1;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            // Name and namespace go into one arg() call, so a percent sign in the name cannot be
            // taken for a place marker.
            lines << QStringLiteral("%1 %2 {%3}").arg(depth).arg(reader.name(), reader.namespaceUri());
            if (reader.attributes().value(Xsi, QStringLiteral("nil")) == QLatin1String("true"))
                lines.last() += QStringLiteral(" nil");
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            // Text joins the line of the element that started last, which is right for elements
            // that hold either text or children. Text made up of white space alone is skipped, so
            // such an element looks the same as an empty one.
            lines.last() += QLatin1Char(' ') + reader.text().toString();
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    // A parse error also ends the loop above. Adding it as a line makes a whole-list comparison
    // fail with the reason in view.
    if (reader.hasError())
        lines << QStringLiteral("XML error: ") + reader.errorString();
    return lines;
}

// Adds object creation to the registry lookups of the base fixture.
class ContractXmlTest : public ContractsTest {
protected:
    // The object is built on a pointer to the registered descriptor, so it should not outlive the
    // test, whose TearDown clears the registries. A name that is not registered throws in type()
    // before anything is built.
    std::unique_ptr<RemotableObject> make(const char* unit, const char* name) {
        return std::make_unique<RemotableObject>(&type(unit, name));
    }
};

} // namespace

// The class name and the XML name differ here: Retorno2 and Retorno must both write a root called
// Retorno.
TEST_F(ContractXmlTest, TypeClassAndElementClassWriteUnderTheSameName) {
    const struct {
        const char* unit;
        const char* typeClass;
        const char* elementClass;
        const char* property;
    } pairs[] = {
        {"WSIntegracaoRavex", "Retorno2", "Retorno", "Mensagem"},
        {"WSIntegracaoRavex", "StatusVeiculo2", "StatusVeiculo", "Placa"},
        {"WSCargas", "RetornoOfboolean2", "RetornoOfboolean", "Mensagem"},
    };
    for (const auto& p : pairs) {
        auto typed = make(p.unit, p.typeClass);
        auto element = make(p.unit, p.elementClass);
        typed->setValue(QLatin1String(p.property), QStringLiteral("ok"));
        element->setValue(QLatin1String(p.property), QStringLiteral("ok"));
        // The two classes are compared byte by byte, so prefixes, declarations and attributes must
        // agree as well as the elements that outline() shows.
        const QByteArray xml = XmlWriter::write(*typed, Style::Document);
        EXPECT_EQ(xml, XmlWriter::write(*element, Style::Document)) << p.elementClass;
        // Field 1 of the space-separated root line is the name: "0 Retorno {...}" gives "Retorno".
        EXPECT_EQ(outline(xml).first().section(QLatin1Char(' '), 1, 1), QLatin1String(p.elementClass));
    }
}

// The unit and the XML name alone do not settle the namespace. Carregamento and Carregamento4
// share both, yet each must be written in the namespace derived from its own path.
TEST_F(ContractXmlTest, NameUnderSeveralPathsWritesInEachPathsNamespace) {
    const ContractNamespaces ns;
    const struct {
        const char* unit;
        const char* className;
        const char* xmlName;
        const char* path;
    } cases[] = {
        {"WSCargas", "Carregamento", "Carregamento",
         "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira"},
        {"WSCargas", "Carregamento4", "Carregamento", "Dominio.ObjetosDeValor.Embarcador.Carga"},
        {"WSCTe", "CTe", "CTe", "Dominio.ObjetosDeValor.WebService.CTe"},
        {"WSCTe", "CTe4", "CTe", "Dominio.ObjetosDeValor.Embarcador.CTe"},
    };
    for (const auto& c : cases) {
        // The objects are left unset because the root line is the one compared, and the root is
        // written whatever the object holds.
        const QStringList lines = outline(XmlWriter::write(*make(c.unit, c.className), Style::Document));
        EXPECT_EQ(lines.first(), QStringLiteral("0 %1 {%2}")
                                     .arg(QLatin1String(c.xmlName), ns.dataNamespace(QLatin1String(c.path))))
            << c.className;
    }
}

TEST_F(ContractXmlTest, EnvelopeWritesScalarObjetoWithoutNilAndObjectObjetoAsNil) {
    const QString sgt = ContractNamespaces().dataNamespace(QStringLiteral("SGT.WebService"));

    // Status is set before Objeto but expected after it, since the order of the elements does not
    // follow the order of the calls. Mensagem is a property of this type too, and as it was not
    // set it is expected to be absent.
    auto scalar = make("WSCargas", "RetornoOfboolean");
    scalar->setValue(QStringLiteral("Status"), true);
    scalar->setValue(QStringLiteral("Objeto"), false);
    EXPECT_EQ(outline(XmlWriter::write(*scalar, Style::Document)),
              (QStringList{QStringLiteral("0 RetornoOfboolean {%1}").arg(sgt),
                           QStringLiteral("1 Objeto {%1} false").arg(sgt),
                           QStringLiteral("1 Status {%1} true").arg(sgt)}));

    auto object = make("WSCargas", "RetornoOfCargaVQbIXuKl");
    // Assigning null differs from not assigning: the element is written and marked nil.
    object->setObject(QStringLiteral("Objeto"), nullptr);
    // An assigned empty string, even a null QString, gives an empty element without the nil mark.
    object->setValue(QStringLiteral("Mensagem"), QString());
    EXPECT_EQ(outline(XmlWriter::write(*object, Style::Document)),
              (QStringList{QStringLiteral("0 RetornoOfCargaVQbIXuKl {%1}").arg(sgt),
                           QStringLiteral("1 Mensagem {%1}").arg(sgt),
                           QStringLiteral("1 Objeto {%1} nil").arg(sgt)}));

    // An enumeration travels as a value, like a scalar.
    auto enumerated = make("WSCargas", "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX");
    // The object setter must refuse an enumeration even when given null. The setValue call below
    // shows that the property is still usable after the throw.
    EXPECT_THROW(enumerated->setObject(QStringLiteral("Objeto"), nullptr), std::invalid_argument);
    enumerated->setValue(QStringLiteral("Objeto"), QStringLiteral("EmCancelamento"));
    EXPECT_TRUE(outline(XmlWriter::write(*enumerated, Style::Document))
                    .contains(QStringLiteral("1 Objeto {%1} EmCancelamento").arg(sgt)));
}

TEST_F(ContractXmlTest, PageEnvelopeCarriesItsItemsInTheirOwnNamespace) {
    const ContractNamespaces ns;
    const QString sgt = ns.dataNamespace(QStringLiteral("SGT.WebService"));
    const QString mdfe = ns.dataNamespace(QStringLiteral("Dominio.ObjetosDeValor.WebService.MDFe"));
    auto page = make("WSMDFe", "PaginacaoOfMDFeUBGeyIFJ");
    // Fill the page before it is handed over: setObject below takes it by std::move, and page must
    // not be used after that.
    page->appendItem(QStringLiteral("Itens"), make("WSMDFe", "MDFe"));
    page->setValue(QStringLiteral("NumeroTotalDeRegistro"), 41);
    auto result = make("WSMDFe", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU");
    result->setObject(QStringLiteral("Objeto"), std::move(page));
    // Objeto and the Itens wrapper stay in the envelope's namespace, and the switch to the item's
    // namespace comes at depth 3. The unset MDFe adds no lines at depth 4.
    EXPECT_EQ(outline(XmlWriter::write(*result, Style::Document)),
              (QStringList{QStringLiteral("0 RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU {%1}").arg(sgt),
                           QStringLiteral("1 Objeto {%1}").arg(sgt), QStringLiteral("2 Itens {%1}").arg(sgt),
                           QStringLiteral("3 MDFe {%1}").arg(mdfe),
                           QStringLiteral("2 NumeroTotalDeRegistro {%1} 41").arg(sgt)}));
}

TEST_F(ContractXmlTest, FreightPaymentRequestRepeatsUnqualifiedFields) {
    const QString ns = ContractNamespaces().freightPayment;
    auto request = make("WS_PamCard", "requestTO");
    request->setValue(QStringLiteral("context"), QStringLiteral("FindCard"));
    // The second value is empty on purpose: it must still come out as "2 value {}" and not be
    // dropped.
    const std::pair<const char*, const char*> fields[] = {{"viagem.cartao.numero", "123"}, {"viagem.id", ""}};
    for (const auto& [key, value] : fields) {
        auto field = make("WS_PamCard", "fieldTO");
        field->setValue(QStringLiteral("key"), QLatin1String(key));
        field->setValue(QStringLiteral("value"), QLatin1String(value));
        request->appendItem(QStringLiteral("fields"), std::move(field));
    }
    // Only the root is in a namespace; the empty braces on the other lines show unqualified
    // elements. Each item repeats the fields element itself at depth 1, with no wrapper around the
    // items as Itens has in the page envelope.
    EXPECT_EQ(
        outline(XmlWriter::write(*request, Style::Document)),
        (QStringList{QStringLiteral("0 requestTO {%1}").arg(ns), QStringLiteral("1 context {} FindCard"),
                     QStringLiteral("1 fields {}"), QStringLiteral("2 key {} viagem.cartao.numero"),
                     QStringLiteral("2 value {} 123"), QStringLiteral("1 fields {}"),
                     QStringLiteral("2 key {} viagem.id"), QStringLiteral("2 value {}")}));
}

TEST_F(ContractXmlTest, TripMonitoringTypesWriteTheirMarksDatesAndItemNames) {
    const QString ns = ContractNamespaces().tripMonitoring;
    auto viagem = make("WSIntegracaoRavex", "Viagem");
    viagem->setValue(QStringLiteral("Identificador"), QStringLiteral("V-1"));
    // The offset is given in seconds: -3 * 3600 is -10800, written as -03:00. The time has no
    // milliseconds, yet the expected text carries .000.
    viagem->setObject(QStringLiteral("EstimativaInicio"),
                      std::make_unique<soap::XSDateTime>(
                          QDateTime(QDate(2024, 3, 5), QTime(14, 30), Qt::OffsetFromUTC, -3 * 3600)));
    // The decimal is given as text and must come out with the same digits.
    viagem->setObject(QStringLiteral("Peso"), std::make_unique<soap::XSDecimal>(QStringLiteral("1250.5")));
    auto entrega = make("WSIntegracaoRavex", "Entrega");
    entrega->setValue(QStringLiteral("Sequencia"), 1);
    viagem->appendItem(QStringLiteral("Entregas"), std::move(entrega));

    const QStringList lines = outline(XmlWriter::write(*viagem, Style::Document));
    // Returns the first line with the given beginning, or an empty string if there is none, which
    // the checks for absent elements rely on. It matches a prefix, so a longer element name with
    // the same beginning would match too if it came earlier.
    auto line = [&](const QString& startsWith) {
        for (const QString& l : lines) {
            if (l.startsWith(startsWith))
                return l;
        }
        return QString();
    };
    EXPECT_EQ(line(QStringLiteral("1 Identificador")), QStringLiteral("1 Identificador {%1} V-1").arg(ns));
    EXPECT_EQ(line(QStringLiteral("1 EstimativaInicio")),
              QStringLiteral("1 EstimativaInicio {%1} 2024-03-05T14:30:00.000-03:00").arg(ns));
    EXPECT_EQ(line(QStringLiteral("1 Peso")), QStringLiteral("1 Peso {%1} 1250.5").arg(ns));
    // The next four checks cover properties that were not set. What is written then depends on how
    // each one is declared: a zero, a nil element or nothing.
    EXPECT_EQ(line(QStringLiteral("1 IdCliente")), QStringLiteral("1 IdCliente {%1} 0").arg(ns))
        << "always written";
    EXPECT_EQ(line(QStringLiteral("1 Valor")), QStringLiteral("1 Valor {%1} nil").arg(ns))
        << "nillable decimal";
    EXPECT_TRUE(line(QStringLiteral("1 Origem")).isEmpty()) << "unassigned, written only once assigned";
    EXPECT_TRUE(line(QStringLiteral("1 EstimativaFim")).isEmpty()) << "required date-time holding nothing";
    // Entregas is the one list filled, so the first line at depth 2 is its item, named after the
    // item type. Its own fields follow at depth 3.
    EXPECT_EQ(line(QStringLiteral("2 ")), QStringLiteral("2 Entrega {%1}").arg(ns));
    EXPECT_EQ(line(QStringLiteral("3 Sequencia")), QStringLiteral("3 Sequencia {%1} 1").arg(ns));

    // Items carry the element names the contract gives them.
    auto returned = make("WSIntegracaoRavex", "RetornoDevolucao");
    returned->appendItem(QStringLiteral("ItensDevolvidos"), make("WSIntegracaoRavex", "ItemDevolucao"));
    EXPECT_TRUE(outline(XmlWriter::write(*returned, Style::Document))
                    .contains(QStringLiteral("2 ItemDevolucao {%1}").arg(ns)));

    // The data set's schema is a reference: the held schema stands in the element's place.
    auto dataset = make("WSIntegracaoRavex", "ReturnDataset");
    // The property holds markup as text, and it must reach the output as elements, not as escaped
    // characters.
    dataset->setValue(
        QStringLiteral("schema"),
        QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" id=\"NewDataSet\"/>"));
    // An extra wrapper element in the contract's namespace would add a line, so the exact list of
    // two proves that there is none.
    EXPECT_EQ(outline(XmlWriter::write(*dataset, Style::Document)),
              (QStringList{QStringLiteral("0 ReturnDataset {%1}").arg(ns),
                           QStringLiteral("1 schema {http://www.w3.org/2001/XMLSchema}")}));
}

// In contrast to the Document tests, fields that were not set appear here, and elements carry
// their type in an attribute.
TEST_F(ContractXmlTest, RpcContractsWriteEncodedElements) {
    auto cep = make("WS_CEP", "CepStruct");
    cep->setValue(QStringLiteral("cep"), QStringLiteral("01310-100"));
    const QByteArray xml = XmlWriter::write(*cep, Style::Rpc);
    const QStringList lines = outline(xml);
    // Stops the test on a wrong count, since the lines are indexed below. Seven lines are the root
    // and six more elements, though just one property was set.
    ASSERT_EQ(lines.size(), 7) << xml.toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("1 cep {} 01310-100"));
    EXPECT_EQ(lines[1], QStringLiteral("1 cod_munic {}")) << "plain properties are always written";
    // Looked up in the raw bytes because outline() does not show this attribute.
    EXPECT_TRUE(xml.contains("xsi:type=\"xsd:string\"")) << xml.toStdString();
}
