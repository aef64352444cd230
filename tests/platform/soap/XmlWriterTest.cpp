/*
 * Writes objects of the hand-made contract and mostly reads the result back with elements(), so
 * the checks concern names, namespaces, texts and types rather than exact bytes. The earlier tests
 * settle which properties are written and how each style names and types them. The later ones feed
 * in characters that need escaping or cannot appear in XML, the last of them also through
 * OperationRequest and ServiceDescription. Each test declares its Types first, so the types
 * outlive the objects that point to them.
 */
#include "SoapFixture.h"

#include "platform/soap/InvokableInterface.h"
#include "platform/soap/OperationRequest.h"
#include "platform/soap/RemotableObject.h"
#include "platform/soap/ServiceDescription.h"
#include "platform/soap/XSDateTime.h"
#include "platform/soap/XSDecimal.h"
#include "platform/soap/XmlWriter.h"

#include "support/XmlLint.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace kestu::soap;
using namespace kestu::soap::test;

namespace {

// Without a name, Name stays unassigned and, being a stored property, is left out of the XML. The
// test is for a null string, not an empty one, so an empty literal would still be assigned.
std::unique_ptr<RemotableObject> customer(const Types& types, const QString& name = QString()) {
    auto c = std::make_unique<RemotableObject>(types.customer);
    if (!name.isNull())
        c->setValue(QStringLiteral("Name"), name);
    return c;
}

} // namespace

TEST(XmlWriter, WritesAssignedPropertiesAndThoseWithoutStoredTest) {
    Types types;
    RemotableObject order(types.order);
    order.setValue(QStringLiteral("Note"), QString());  // an assigned empty string is still assigned
    order.setObject(QStringLiteral("Buyer"), nullptr);  // assigned nil, nillable
    order.setObject(QStringLiteral("Seller"), nullptr); // nil, but not nillable

    const QByteArray xml = XmlWriter::write(order, Style::Document);
    const QList<Element> e = elements(xml);
    // Number, State, Amount, Parties, Tags and Schema are stored and were not assigned, so they
    // are missing; Seller is missing because its nil cannot be marked. This is an ASSERT because
    // the checks below index e up to 5.
    ASSERT_EQ(childNames(xml),
              (QStringList{QStringLiteral("Note"), QStringLiteral("Count"), QStringLiteral("Urgent"),
                           QStringLiteral("Buyer"), QStringLiteral("Placed")}))
        << xml.toStdString();
    EXPECT_EQ(e[0].name, QStringLiteral("Order"));
    EXPECT_EQ(e[0].ns, OrderNs);
    EXPECT_EQ(e[1].text, QString());
    // An empty text and a nil are different things: Note is an element without content, Buyer one
    // marked nil.
    EXPECT_FALSE(e[1].nil);
    EXPECT_EQ(e[2].text, QStringLiteral("0"));
    EXPECT_EQ(e[3].text, QStringLiteral("false"));
    EXPECT_TRUE(e[4].nil) << "Buyer";
    EXPECT_TRUE(e[5].nil) << "Placed: always written, nillable, holds nothing";
    // Buyer is included although its type is in PartyNs: an element takes the namespace of the
    // class that declares the property, not that of its value's type.
    for (const Element& child : e)
        EXPECT_EQ(child.ns, OrderNs) << child.name.toStdString();
}

TEST(XmlWriter, DocumentStyleQualifiesByDeclaringClassAndNamesArrayItems) {
    Types types;
    RemotableObject order(types.order);
    order.setValue(QStringLiteral("Number"), QStringLiteral("A-1 <&>"));
    order.setValue(QStringLiteral("State"), QStringLiteral("Closed"));
    order.setObject(QStringLiteral("Buyer"), customer(types, QStringLiteral("Ana")));
    order.setObject(
        QStringLiteral("Placed"),
        std::make_unique<XSDateTime>(QDateTime(QDate(2024, 3, 5), QTime(14, 30), Qt::OffsetFromUTC, -10800)));
    order.setObject(QStringLiteral("Amount"), std::make_unique<XSDecimal>(QStringLiteral("10.50")));
    order.appendItem(QStringLiteral("Parties"), customer(types, QStringLiteral("Bia")));
    // A customer without a name still counts as an item and is expected as an empty Customer
    // element.
    order.appendItem(QStringLiteral("Parties"), customer(types));
    order.setScalarItems(QStringLiteral("Tags"), {QStringLiteral("x"), QStringLiteral("y")});
    // This property holds XML, not text, so it has to appear as child elements in their own
    // namespace and not as escaped markup.
    order.setValue(
        QStringLiteral("Schema"),
        QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:element name=\"t\"/>"
                       "</xs:schema>"));

    const QByteArray xml = XmlWriter::write(order, Style::Document);
    QStringList got;
    // The three strings are filled in by a single arg call, so a percent sign followed by a digit
    // in one of them would not be taken for a placeholder.
    for (const Element& e : elements(xml))
        got << QStringLiteral("%1 %2 {%3} %4").arg(e.depth).arg(e.name, e.ns, e.text);
    const QString xs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
    // The namespace changes with the declaring type: Buyer is in OrderNs, the Name inside it in
    // PartyNs. Items take the namespace of their array type, and their name from the property when
    // it gives one, as with tag, or else from the item type, as with Customer.
    const QStringList expected = {
        QStringLiteral("0 Order {%1} ").arg(OrderNs),
        QStringLiteral("1 Number {%1} A-1 <&>").arg(OrderNs),
        QStringLiteral("1 Count {%1} 0").arg(OrderNs),
        QStringLiteral("1 Urgent {%1} false").arg(OrderNs),
        QStringLiteral("1 State {%1} Closed").arg(OrderNs),
        QStringLiteral("1 Buyer {%1} ").arg(OrderNs),
        QStringLiteral("2 Name {%1} Ana").arg(PartyNs),
        QStringLiteral("1 Placed {%1} 2024-03-05T14:30:00.000-03:00").arg(OrderNs),
        QStringLiteral("1 Amount {%1} 10.50").arg(OrderNs),
        QStringLiteral("1 Parties {%1} ").arg(OrderNs),
        QStringLiteral("2 Customer {%1} ").arg(PartyNs),
        QStringLiteral("3 Name {%1} Bia").arg(PartyNs),
        QStringLiteral("2 Customer {%1} ").arg(PartyNs),
        QStringLiteral("1 Tags {%1} ").arg(OrderNs),
        QStringLiteral("2 tag {urn:test:arrays} x"),
        QStringLiteral("2 tag {urn:test:arrays} y"),
        QStringLiteral("1 Schema {%1} ").arg(OrderNs),
        QStringLiteral("2 schema {%1} ").arg(xs),
        QStringLiteral("3 element {%1} ").arg(xs),
    };
    EXPECT_EQ(got, expected) << xml.toStdString();
}

TEST(XmlWriter, RpcStyleWritesUnqualifiedTypedElementsAndEncodedArrays) {
    Types types;
    RemotableObject order(types.order);
    order.setValue(QStringLiteral("Number"), QStringLiteral("7"));
    order.setValue(QStringLiteral("State"), QStringLiteral("Open"));
    order.appendItem(QStringLiteral("Parties"), customer(types, QStringLiteral("Ana")));
    order.appendItem(QStringLiteral("Parties"), customer(types, QStringLiteral("Bia")));

    const QByteArray xml = XmlWriter::write(order, Style::Rpc);
    const QList<Element> e = elements(xml);
    ASSERT_FALSE(e.isEmpty());
    // Covers nested elements too: in this style neither the items nor the Name inside them are
    // qualified.
    for (const Element& el : e)
        EXPECT_TRUE(el.ns.isEmpty()) << el.name.toStdString();
    // Gives the first element of that name. A missing one yields a placeholder with an empty type,
    // so the check that uses it fails with a readable message.
    auto find = [&](const QString& name) {
        for (const Element& el : e) {
            if (el.name == name)
                return el;
        }
        return Element{-1, name, {}, {}, false, {}};
    };
    // Only the end is compared, as the prefix in front of a contract type's name is the writer's
    // to choose.
    EXPECT_TRUE(e[0].xsiType.endsWith(QLatin1String(":Order"))) << e[0].xsiType.toStdString();
    EXPECT_EQ(find(QStringLiteral("Number")).xsiType, QStringLiteral("xsd:string"));
    EXPECT_EQ(find(QStringLiteral("Count")).xsiType, QStringLiteral("xsd:int"));
    EXPECT_TRUE(find(QStringLiteral("State")).xsiType.endsWith(QLatin1String(":Status")));
    EXPECT_EQ(find(QStringLiteral("Parties")).xsiType, QStringLiteral("SOAP-ENC:Array"));
    // The array type is checked in two halves so that the number in the prefix stays open; the 2
    // in brackets is the count of items appended above.
    EXPECT_TRUE(xml.contains("SOAP-ENC:arrayType=\"ns")) << xml.toStdString();
    EXPECT_TRUE(xml.contains(":Customer[2]\"")) << xml.toStdString();
    QStringList items;
    for (const Element& el : e) {
        // Parties is the only property with children here, so depth 2 holds its items and nothing
        // else.
        if (el.depth == 2)
            items << el.name;
    }
    EXPECT_EQ(items, (QStringList{QStringLiteral("item"), QStringLiteral("item")}));
}

// Texts read back as written: markup characters escaped, a carriage return kept (a reader turns a
// raw one into a line feed), and a character XML cannot carry replaced rather than breaking the
// whole message.
TEST(XmlWriter, HostileTextsReadBackInBothStyles) {
    Types types;
    RemotableObject order(types.order);
    // The character 1 is a control character XML 1.0 does not allow, and 0xD800 is half of a
    // surrogate pair with nothing after it. Each is expected to become one replacement character,
    // with the text around it unchanged.
    const QString note = QStringLiteral("a\r\nb\r<&>\"'") + QChar(1) + QStringLiteral("c") + QChar(0xD800);
    order.setValue(QStringLiteral("Note"), note);
    order.setScalarItems(QStringLiteral("Tags"), {QStringLiteral("x\ry")});
    for (const Style style : {Style::Document, Style::Rpc}) {
        const QByteArray xml = XmlWriter::write(order, style);
        QStringList texts;
        // The item is picked by depth because its name depends on the style: tag in one, item in
        // the other.
        for (const Element& el : elements(xml))
            if (el.name == QLatin1String("Note") || el.depth == 2)
                texts << el.text;
        EXPECT_EQ(texts, (QStringList{QStringLiteral("a\r\nb\r<&>\"'") + QChar(QChar::ReplacementCharacter) +
                                          QStringLiteral("c") + QChar(QChar::ReplacementCharacter),
                                      QStringLiteral("x\ry")}))
            << xml.toStdString();
    }
}

// Every kind of document the contracts write - a data object in both styles, an operation's
// request, the service description and its schema files, for a folder too - is well-formed whatever its
// namespaces, address and texts hold: markup, quotes and white space in a namespace (which a reader gives
// back as it was), and characters XML cannot carry anywhere.
TEST(XmlWriter, EveryKindOfDocumentIsWellFormedWhateverItsNamespacesAndTextsHold) {
    Types types;
    // The tab and the literal &amp; are the subtle parts. A raw tab in an attribute is read back
    // as a space, and an ampersand left unescaped would turn these five characters into one.
    const QString markup = QStringLiteral("urn:a&b<c>\"d'e\tf&amp;");
    const QString forbidden =
        QStringLiteral("urn:g") + QChar(0) + QChar(0x1B) + QChar(7) + QChar(0xD800) + QChar(0xFFFF);
    // Namespaces are replaced before any object or description is made from the types, so
    // everything below sees the new ones.
    for (RemotableType* t : {types.order, types.status, types.tags})
        t->ns = markup;
    for (RemotableType* t : {types.customer, types.lines})
        t->ns = forbidden;
    // The sequence ]]> may not stand unescaped in character data. 0xDC00 is a lone low surrogate,
    // and 0xFFFE and 0xFFFF are not XML characters even as references.
    const QString text = QStringLiteral("<&>\"']]>\r\n") + QChar(0) + QChar(0x1B) + QChar(7) + QChar(0xDC00) +
                         QChar(0xFFFE) + QChar(0xFFFF);

    RemotableObject order(types.order);
    order.setValue(QStringLiteral("Note"), text);
    order.setValue(QStringLiteral("State"), QStringLiteral("Open"));
    order.setObject(QStringLiteral("Buyer"), customer(types, text));
    order.appendItem(QStringLiteral("Parties"), customer(types, text));
    order.setScalarItems(QStringLiteral("Tags"), {text});
    // Well-formed XML with references of its own. They have to be escaped again when the fragment
    // is written into the message, or the namespace's ampersand and quote would break it.
    order.setValue(QStringLiteral("Schema"),
                   QStringLiteral("<s:x xmlns:s=\"urn:h&amp;i&lt;&quot;'\" a=\"&amp;&#9;\">&lt;&#13;</s:x>"));

    InterfaceInfo iface;
    iface.unit = QStringLiteral("test");
    iface.name = QStringLiteral("IOrders");
    iface.ns = markup;
    iface.hasDefaultSoapAction = true;
    iface.soapActionPattern = markup + QStringLiteral("/%operationName%");
    const auto param = [](const QString& name, TypeRef type) {
        ParamInfo p;
        p.name = name;
        p.type = type;
        return p;
    };
    MethodInfo place;
    place.name = QStringLiteral("Place");
    place.params = {param(QStringLiteral("note"), TypeRef::scalar(TypeKind::String)),
                    param(QStringLiteral("order"), TypeRef::of(types.order))};
    place.result = TypeRef::of(types.customer);
    iface.methods = {place};
    QList<const RemotableType*> all;
    for (const auto& t : types.owned)
        all.append(t.get());

    // The label appears in failure messages and also decides, by its ending, which document is
    // excused from the namespace check.
    struct Document {
        QString what;
        QByteArray xml;
    };
    QList<Document> documents;
    for (const Style style : {Style::Document, Style::Rpc}) {
        const QString styleName =
            style == Style::Document ? QStringLiteral("document ") : QStringLiteral("rpc ");
        // Set before the request and the description are built, since both are given this same
        // iface and should follow the round's style.
        iface.options = style == Style::Document
                            ? InvokeOptions(InvokeOption::Document) | InvokeOption::Literal
                            : InvokeOptions();
        documents.append({styleName + QStringLiteral("sample"), XmlWriter::write(order, style)});
        OperationRequest request(iface, QStringLiteral("Place"));
        // Only note is given; the order argument stays unset, so the request is also written with
        // a parameter that has no value.
        request.arguments().setValue(QStringLiteral("note"), text);
        documents.append({styleName + QStringLiteral("request"), request.toXml()});
        const ServiceDescription description{
            QStringLiteral("test"), {&iface}, all, QStringLiteral("http://h/s?a=1&b='2'\"<>")};
        documents.append({styleName + QStringLiteral("WSDL"), description.wsdl()});
        // The separate files are checked one by one under their own names, since each is a
        // document in its own right.
        for (const auto& file : description.schemaFiles() + description.descriptionFiles())
            documents.append({styleName + file.fileName, file.text});
    }
    for (const Document& d : documents) {
        SCOPED_TRACE(d.what.toStdString());
        // Two independent parsers have to agree: xmllint here, with its messages shown on failure,
        // and Qt's reader below.
        EXPECT_EQ(kestu::test::xmllintErrors(d.xml), "") << d.xml.toStdString();
        QXmlStreamReader reader(d.xml);
        QSet<QString> named; // the namespaces declared, and those attributes name
        // A parse error also ends this loop, so hasError() has to be asked afterwards to tell it
        // from a normal end.
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            for (const auto& declared : reader.namespaceDeclarations())
                named.insert(declared.namespaceUri().toString());
            for (const auto& attribute : reader.attributes())
                named.insert(attribute.value().toString());
        }
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        // The SOAP encoding's schema is of its own namespace alone.
        if (!d.what.endsWith(ServiceDescription::EncodingSchemaFile)) {
            // The reader hands values over with references resolved, and the set is searched for
            // the whole string, so a match means that every character came back, tab and quotes
            // included. The other namespace is not looked for, as its characters cannot survive.
            EXPECT_TRUE(named.contains(markup)) << d.xml.toStdString();
        }
    }
}
