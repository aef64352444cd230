// Every kind of XML the project writes - a contract's data object in both styles, an operation's
// request, the service description and its schema files, a document's XMP packet - is well-formed
// whatever values it holds: namespaces, address, enumeration values, texts, a held document and
// the document record, each from the input (any UTF-16 unit among them, halves of surrogate pairs
// too). A namespace XML can carry is declared as given.

#include "FuzzMain.h"

#include "platform/pdfwrite/PdfDevice.h"
#include "platform/soap/InvokableInterface.h"
#include "platform/soap/OperationRequest.h"
#include "platform/soap/RemotableObject.h"
#include "platform/soap/ServiceDescription.h"
#include "platform/soap/SoapFixture.h"
#include "platform/soap/XmlWriter.h"
#include "platform/xml/XmlText.h"

#include <QDateTime>
#include <QXmlStreamReader>

#include <stdexcept>

namespace {

using namespace kestu::soap;

// The input's fields, split at 0x1F; in a field, 0x1E and two bytes stand for that UTF-16 unit,
// any other bytes are UTF-8.
QStringList fields(const QByteArray& input) {
    QStringList out;
    for (const QByteArray& field : input.split('\x1f')) {
        QString text;
        QByteArray run;
        for (qsizetype i = 0; i < field.size(); ++i) {
            if (field[i] == '\x1e' && i + 2 < field.size()) {
                text += QString::fromUtf8(run);
                run.clear();
                text += QChar(char16_t(uchar(field[i + 1]) << 8 | uchar(field[i + 2])));
                i += 2;
            } else {
                run += field[i];
            }
        }
        out << text + QString::fromUtf8(run);
    }
    return out;
}

// Reads the document; a finding when it is not well-formed, or when a namespace that should be
// declared is not.
void check(const char* what, const QByteArray& xml, const QString& declared) {
    QXmlStreamReader reader(xml);
    bool found = declared.isEmpty();
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        for (const auto& d : reader.namespaceDeclarations())
            found |= d.namespaceUri() == declared;
    }
    if (reader.hasError())
        kestu::fuzz::finding(what, reader.errorString() + u'\n' + QString::fromUtf8(xml));
    if (!found)
        kestu::fuzz::finding(what, QStringLiteral("namespace not declared as given: ") + declared + u'\n' +
                                       QString::fromUtf8(xml));
}

// A namespace the writers may declare under a prefix of their own: not empty, and neither of the
// two XML itself reserves (the contracts' settings refuse those).
bool declarable(const QString& ns) {
    return !ns.isEmpty() && ns != QLatin1String("http://www.w3.org/XML/1998/namespace") &&
           ns != QLatin1String("http://www.w3.org/2000/xmlns/");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList f = fields(kestu::fuzz::bytes(data, size));
    const QString orderNs = f.value(0), partyNs = f.value(1), text = f.value(2), address = f.value(3);
    const QString held = f.value(4), author = f.value(5), value = f.value(6);
    if (!declarable(orderNs) || !declarable(partyNs))
        return 0;

    test::Types types;
    for (RemotableType* t : {types.order, types.status, types.tags})
        t->ns = orderNs;
    for (RemotableType* t : {types.customer, types.lines})
        t->ns = partyNs;
    types.status->values = {value.isEmpty() ? QStringLiteral("Open") : value, QStringLiteral("Closed")};

    RemotableObject order(types.order);
    order.setValue(QStringLiteral("Note"), text);
    order.setValue(QStringLiteral("Number"), author);
    order.setValue(QStringLiteral("State"), types.status->values.first());
    auto buyer = std::make_unique<RemotableObject>(types.customer);
    buyer->setValue(QStringLiteral("Name"), value);
    order.setObject(QStringLiteral("Buyer"), std::move(buyer));
    auto party = std::make_unique<RemotableObject>(types.customer);
    party->setValue(QStringLiteral("Name"), text);
    order.appendItem(QStringLiteral("Parties"), std::move(party));
    order.setScalarItems(QStringLiteral("Tags"), {text, value});
    try {
        order.setValue(QStringLiteral("Schema"), held); // only one well-formed element is taken
    } catch (const std::invalid_argument&) {
    }

    InterfaceInfo iface;
    iface.unit = QStringLiteral("fuzz");
    iface.name = QStringLiteral("IOrders");
    iface.ns = orderNs;
    iface.hasDefaultSoapAction = true;
    iface.soapActionPattern = orderNs + QStringLiteral("/%operationName%");
    const auto param = [](const QString& name, TypeRef type) {
        ParamInfo p;
        p.name = name;
        p.type = type;
        return p;
    };
    MethodInfo place;
    place.name = QStringLiteral("Place");
    place.params = {param(QStringLiteral("note"), TypeRef::scalar(TypeKind::String)),
                    param(QStringLiteral("state"), TypeRef::of(types.status))};
    place.result = TypeRef::of(types.customer);
    iface.methods = {place};
    QList<const RemotableType*> all;
    for (const auto& t : types.owned)
        all.append(t.get());

    const QString declared = kestu::xml::legalText(orderNs);
    for (const Style style : {Style::Document, Style::Rpc}) {
        iface.options = style == Style::Document
                            ? InvokeOptions(InvokeOption::Document) | InvokeOption::Literal
                            : InvokeOptions();
        check("sample", XmlWriter::write(order, style), declared);
        OperationRequest request(iface, QStringLiteral("Place"));
        request.arguments().setValue(QStringLiteral("note"), text);
        request.arguments().setValue(QStringLiteral("state"), types.status->values.first());
        check("request", request.toXml(), declared);
        const ServiceDescription description{QStringLiteral("fuzz"), {&iface}, all, address};
        check("WSDL", description.wsdl(), declared);
        // The SOAP encoding's own schema (beside an rpc description) names nothing of the contract's.
        for (const auto& file : description.schemaFiles()) {
            const bool encoding = file.ns == QLatin1String("http://schemas.xmlsoap.org/soap/encoding/");
            check("schema", file.text, file.ns.isEmpty() || encoding ? QString() : declared);
        }
    }
    check("XMP",
          kestu::report::pdfwrite::xmpPacket(text, value, author, held, address, value,
                                             QDateTime::fromSecsSinceEpoch(0, Qt::UTC)),
          QString());
    return 0;
}
