/*
 * Turns one contract unit into WSDL and XML schema text. ofUnit gathers the unit's interfaces and
 * types from the two registries, and each output method then builds a DescriptionWriter over them.
 * The writer's constructor settles the prefixes and whether the unit is document or encoded style,
 * and the later steps depend on both. The same writeSchema serves the WSDL, where schemas are
 * embedded, and the separate files, where imports name a location. The location of the encoding
 * schema has to be set before any text is written.
 */
#include "platform/soap/ServiceDescription.h"

#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

#include "platform/xml/XmlStreamWriter.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace kestu::soap {

namespace {

const QString WsdlNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString WsdlSoapNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");
const QString WsdlHttpNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/http/");
const QString WsdlMimeNs = QStringLiteral("http://schemas.xmlsoap.org/wsdl/mime/");
const QString XsNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString EncodingNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString SoapHttpTransport = QStringLiteral("http://schemas.xmlsoap.org/soap/http");

// Writes the parts of one unit's description; every namespace it names is declared on the root
// element it starts, under the prefix qname() uses.
class DescriptionWriter {
public:
    explicit DescriptionWriter(const ServiceDescription& d)
        : m_d(d) {
        // Interfaces go before types, so their namespaces get the lowest prefix numbers. With an
        // interface in A and types in A and B, A becomes ns1 and B ns2.
        for (const InterfaceInfo* i : d.interfaces) {
            addNamespace(i->ns);
            // One document-style SOAP interface is enough to switch the whole unit: arrays are
            // then written as plain sequences and local elements are qualified, in each schema of
            // the unit.
            if (i->style() == Style::Document && i->binding == Binding::Soap)
                m_documentUnit = true;
        }
        for (const RemotableType* t : d.types)
            addNamespace(t->ns);
        for (const InterfaceInfo* i : d.interfaces) {
            if (i->style() != Style::Document || i->binding != Binding::Soap)
                continue;
            // Reserves the names of the wrapper elements that writeWrappers declares. For a method
            // Consulta these are Consulta and ConsultaResponse; a type registered under one of
            // them must not declare the same global element again.
            for (const MethodInfo& m : i->methods) {
                m_operationElements[i->ns].insert(m.name);
                m_operationElements[i->ns].insert(m.name + QStringLiteral("Response"));
            }
        }
    }

    const QStringList& namespaces() const { return m_namespaces; }

    // Rpc/encoded arrays derive from the SOAP encoding's types.
    bool usesEncoding() const {
        // The same test as encodedArrays in writeSchema, taken over the whole unit. Byte arrays
        // count too, although writeArray gives them a simple type that does not use the encoding.
        return !m_documentUnit && std::any_of(m_d.types.begin(), m_d.types.end(), [](const RemotableType* t) {
            return t->kind == TypeKind::Array;
        });
    }
    // Where the imports of the SOAP encoding find its schema; by namespace alone when empty.
    void setEncodingLocation(const QString& location) { m_encodingLocation = location; }

    // The declarations of the SOAP encoding namespace that encoded arrays use: the Array type
    // they restrict and the arrayType attribute they give their item type with; Array holds any
    // items, which each array narrows to its own. Array declares its arrayType attribute in place
    // rather than by reference: a client such as zeep fetches the encoding's namespace from the
    // network whenever a schema that has not imported it names it, this schema included.
    static QByteArray encodingSchema() {
        QByteArray out;
        xml::StreamWriter xml(&out);
        xml.setAutoFormatting(true);
        xml.setAutoFormattingIndent(1);
        xml.writeStartDocument();
        xml.writeNamespace(XsNs, QStringLiteral("xs"));
        xml.writeStartElement(XsNs, QStringLiteral("schema"));
        xml.writeAttribute(QStringLiteral("targetNamespace"), EncodingNs);
        // The global declaration is what the ref to soapenc:arrayType in writeArray resolves to;
        // the attribute inside Array below cannot be referred to from another schema.
        xml.writeEmptyElement(XsNs, QStringLiteral("attribute"));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("arrayType"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("xs:string"));
        xml.writeStartElement(XsNs, QStringLiteral("complexType"));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Array"));
        xml.writeStartElement(XsNs, QStringLiteral("sequence"));
        writeOpenContent(xml, true);
        xml.writeEndElement();
        xml.writeEmptyElement(XsNs, QStringLiteral("attribute"));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("arrayType"));
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("xs:string"));
        // Puts the local attribute in the encoding namespace, like the global one. A local
        // attribute is otherwise in no namespace, and a restriction by ref would not match it.
        xml.writeAttribute(QStringLiteral("form"), QStringLiteral("qualified"));
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndDocument();
        return out;
    }

    QByteArray wsdl() {
        QByteArray out;
        xml::StreamWriter xml(&out);
        xml.setAutoFormatting(true);
        xml.setAutoFormattingIndent(1);
        xml.writeStartDocument();
        // Has to come before the root element is started, so that the declarations land on it and
        // hold for the whole document.
        declareNamespaces(xml);
        xml.writeStartElement(WsdlNs, QStringLiteral("definitions"));
        xml.writeAttribute(QStringLiteral("name"), m_d.unit);
        xml.writeAttribute(QStringLiteral("targetNamespace"), targetNamespace());
        xml.writeStartElement(WsdlNs, QStringLiteral("types"));
        // The empty function tells writeSchema that the schemas sit side by side in this document,
        // so their imports carry a namespace but no location.
        for (const QString& ns : m_namespaces)
            writeSchema(xml, ns, {});
        xml.writeEndElement();
        // Messages, port types, bindings and the service follow in the order the WSDL 1.1 schema
        // lays down. Each group refers by name to the one before it, so the name suffixes must
        // agree between the methods.
        for (const InterfaceInfo* i : m_d.interfaces)
            writeMessages(xml, *i);
        for (const InterfaceInfo* i : m_d.interfaces)
            writePortType(xml, *i);
        for (const InterfaceInfo* i : m_d.interfaces)
            writeBinding(xml, *i);
        xml.writeStartElement(WsdlNs, QStringLiteral("service"));
        xml.writeAttribute(QStringLiteral("name"), m_d.unit);
        for (const InterfaceInfo* i : m_d.interfaces) {
            xml.writeStartElement(WsdlNs, QStringLiteral("port"));
            xml.writeAttribute(QStringLiteral("name"), i->name + QStringLiteral("Port"));
            xml.writeAttribute(QStringLiteral("binding"), local(i->name + QStringLiteral("Binding")));
            // An empty element takes the attributes written next and needs no end call; the
            // writeEndElement below closes the port. The ports of a unit share one address, and a
            // non-SOAP binding uses the HTTP form of the element.
            xml.writeEmptyElement(i->binding == Binding::Soap ? WsdlSoapNs : WsdlHttpNs,
                                  QStringLiteral("address"));
            xml.writeAttribute(QStringLiteral("location"), m_d.address);
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndDocument();
        return out;
    }

    // One schema as a file of its own; imports name their files through fileOf.
    QByteArray schemaFile(const QString& ns, const std::function<QString(const QString&)>& fileOf) {
        QByteArray out;
        xml::StreamWriter xml(&out);
        xml.setAutoFormatting(true);
        xml.setAutoFormattingIndent(1);
        xml.writeStartDocument();
        // Type names are written as prefixed text inside attribute values, so each file declares
        // the full set of prefixes even when its schema uses only some of them.
        declareNamespaces(xml);
        writeSchema(xml, ns, fileOf);
        xml.writeEndDocument();
        return out;
    }

private:
    // The first use of a namespace fixes its prefix and its place in the output; repeats change
    // nothing. An empty namespace gets no prefix, and therefore no schema of its own.
    void addNamespace(const QString& ns) {
        if (ns.isEmpty() || m_prefixes.contains(ns))
            return;
        // The number is taken before the append, so the list size plus one gives ns1 for the first
        // namespace and ns3 for the third.
        m_prefixes.insert(ns, QStringLiteral("ns%1").arg(m_namespaces.size() + 1));
        m_namespaces.append(ns);
    }

    // The first interface decides for the whole document. The messages, port types and bindings of
    // the other interfaces are named in this namespace too, whatever their own is, and local()
    // builds the references to match.
    QString targetNamespace() const {
        return m_d.interfaces.isEmpty() ? QString() : m_d.interfaces.first()->ns;
    }

    // The prefixes wsdl, soap, http, mime, xs and soapenc are fixed, while the unit's own come
    // from m_prefixes. Other methods write xs: and soapenc: as literal text in attribute values,
    // so a prefix renamed here must be renamed there as well.
    void declareNamespaces(xml::StreamWriter& xml) const {
        xml.writeNamespace(WsdlNs, QStringLiteral("wsdl"));
        xml.writeNamespace(WsdlSoapNs, QStringLiteral("soap"));
        xml.writeNamespace(WsdlHttpNs, QStringLiteral("http"));
        xml.writeNamespace(WsdlMimeNs, QStringLiteral("mime"));
        xml.writeNamespace(XsNs, QStringLiteral("xs"));
        xml.writeNamespace(EncodingNs, QStringLiteral("soapenc"));
        for (const QString& ns : m_namespaces)
            xml.writeNamespace(ns, m_prefixes.value(ns));
    }

    QString qname(const QString& ns, const QString& name) const {
        return m_prefixes.value(ns) + QLatin1Char(':') + name;
    }
    QString local(const QString& name) const { return qname(targetNamespace(), name); }

    // An XML document's schema name is "schema", which XML Schema defines as an element and not as
    // a type, so it cannot stand in a type attribute; anyType takes its place.
    static QString scalarType(TypeKind kind) {
        if (kind == TypeKind::XmlDocument)
            return QStringLiteral("xs:anyType");
        return QStringLiteral("xs:") + TypeRef::schemaName(kind);
    }

    // A registered type takes precedence over the kind: a class registered as Retorno in the first
    // namespace gives ns1:Retorno, while a plain integer gives xs:int.
    QString typeName(const TypeRef& type) const {
        return type.type ? qname(type.type->ns, type.type->xmlName) : scalarType(type.kind);
    }

    // The name items have in the array's shared type: the XML name of a registered item type, or
    // the schema name of a scalar, such as "string" for an array of strings.
    static QString defaultItemName(const RemotableType* array) {
        const TypeRef& item = array->itemType;
        return item.type ? item.type->xmlName : TypeRef::schemaName(item.kind);
    }

    // Writes only what differs from the XML Schema defaults of exactly one occurrence and not
    // nillable. The attributes go to the element started last, so this must run before any child
    // is started.
    static void writeFlags(xml::StreamWriter& xml, ElementFlags flags) {
        if (flags.testFlag(ElementFlag::Optional))
            xml.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
        if (flags.testFlag(ElementFlag::Unbounded))
            xml.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
        if (flags.testFlag(ElementFlag::Nillable))
            xml.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
        if (flags.testFlag(ElementFlag::Unqualified))
            xml.writeAttribute(QStringLiteral("form"), QStringLiteral("unqualified"));
    }

    // Any elements, for content this description does not know.
    static void writeOpenContent(xml::StreamWriter& xml, bool optional) {
        xml.writeEmptyElement(XsNs, QStringLiteral("any"));
        // Without minOccurs the schema default of 1 applies, and at least one element is then
        // required.
        if (optional)
            xml.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
        xml.writeAttribute(QStringLiteral("namespace"), QStringLiteral("##any"));
        // Lax checking validates an element when its declaration can be found and accepts it
        // otherwise.
        xml.writeAttribute(QStringLiteral("processContents"), QStringLiteral("lax"));
    }

    // A sequence of array items named itemName, written in the schema being written.
    void writeItemSequence(xml::StreamWriter& xml, const RemotableType* array, const QString& itemName) {
        xml.writeStartElement(XsNs, QStringLiteral("sequence"));
        xml.writeEmptyElement(XsNs, QStringLiteral("element"));
        xml.writeAttribute(QStringLiteral("name"), itemName);
        xml.writeAttribute(QStringLiteral("type"), typeName(array->itemType));
        xml.writeAttribute(QStringLiteral("minOccurs"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
        // Items of a registered type, enumerations included, and strings may be nil; other scalar
        // items, such as integers or date-times, may not.
        if (array->itemType.type || array->itemType.kind == TypeKind::String)
            xml.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
        xml.writeEndElement();
    }

    // One element of a sequence: a property, an argument or a result.
    void writeElement(xml::StreamWriter& xml, const QString& schemaNs, const QString& name,
                      const TypeRef& type, ElementFlags flags, const QString& itemName, bool reference) {
        if (type.kind == TypeKind::XmlDocument && reference) {
            // The held document stands in place of the element.
            writeOpenContent(xml, true);
            return;
        }
        const RemotableType* array = type.kind == TypeKind::Array ? type.type : nullptr;
        // Byte arrays are left out because their content is a single base64 text with no items to
        // repeat. They go on to the ordinary element below.
        if (array && array->itemType.kind != TypeKind::Byte && flags.testFlag(ElementFlag::Unbounded)) {
            // The items repeat in place of a wrapper element.
            xml.writeEmptyElement(XsNs, QStringLiteral("element"));
            // For a property notas with item name nota the repeated element is nota; without an
            // item name it is notas. The repetition itself comes from the Unbounded flag in
            // writeFlags.
            xml.writeAttribute(QStringLiteral("name"), itemName.isEmpty() ? name : itemName);
            xml.writeAttribute(QStringLiteral("type"), typeName(array->itemType));
            writeFlags(xml, flags);
            return;
        }
        // The array's shared type names its items by the default name, so another name needs a
        // type of its own inside the element. With items registered as Retorno, the item name
        // Retorno keeps the shared type and retorno does not. Encoded units keep the shared type
        // in both cases.
        const bool ownItemName = array && m_documentUnit && array->itemType.kind != TypeKind::Byte &&
                                 !itemName.isEmpty() && itemName != defaultItemName(array);
        const bool anonymous = type.kind == TypeKind::XmlDocument || ownItemName;
        // An anonymous type is a child of the element, so the element must stay open; the two end
        // calls at the bottom close the complexType and then the element.
        if (anonymous)
            xml.writeStartElement(XsNs, QStringLiteral("element"));
        else
            xml.writeEmptyElement(XsNs, QStringLiteral("element"));
        xml.writeAttribute(QStringLiteral("name"), name);
        if (!anonymous)
            xml.writeAttribute(QStringLiteral("type"), typeName(type));
        writeFlags(xml, flags);
        if (!anonymous)
            return;
        xml.writeStartElement(XsNs, QStringLiteral("complexType"));
        // This case arises only in document units, whose schemas qualify local elements with their
        // own target namespace. An array from another namespace would get its items in the wrong
        // one, so the whole description is given up with an exception.
        if (ownItemName) {
            // Items live in the array's namespace; a local declaration can name them only there.
            if (array->ns != schemaNs)
                throw std::invalid_argument(
                    (name + QStringLiteral(": items named \"%1\" in another namespace than the array's")
                                .arg(itemName))
                        .toStdString());
            writeItemSequence(xml, array, itemName);
        } else {
            xml.writeStartElement(XsNs, QStringLiteral("sequence"));
            // At least one element is required, since an XML document always has a root.
            writeOpenContent(xml, false);
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }

    void writeClass(xml::StreamWriter& xml, const RemotableType* cls) {
        xml.writeStartElement(XsNs, QStringLiteral("complexType"));
        xml.writeAttribute(QStringLiteral("name"), cls->xmlName);
        xml.writeStartElement(XsNs, QStringLiteral("sequence"));
        // writeSchema calls this only for classes without a base, so the list holds just the
        // class's own properties. An element class gets no complex type here; it is written as a
        // global element.
        const QList<PropertyInfo> properties = cls->allProperties();
        if (properties.isEmpty()) {
            // Its fields are not part of the declarations.
            writeOpenContent(xml, true);
        }
        for (const PropertyInfo& p : properties)
            writeElement(xml, cls->ns, p.name, p.type, p.flags, p.itemName, p.reference);
        xml.writeEndElement();
        xml.writeEndElement();
    }

    void writeArray(xml::StreamWriter& xml, const RemotableType* array) {
        // Bytes travel as one base64 text, so the array becomes a named simple type in both
        // document and encoded units.
        if (array->itemType.kind == TypeKind::Byte) {
            xml.writeStartElement(XsNs, QStringLiteral("simpleType"));
            xml.writeAttribute(QStringLiteral("name"), array->xmlName);
            xml.writeEmptyElement(XsNs, QStringLiteral("restriction"));
            xml.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:base64Binary"));
            xml.writeEndElement();
            return;
        }
        xml.writeStartElement(XsNs, QStringLiteral("complexType"));
        xml.writeAttribute(QStringLiteral("name"), array->xmlName);
        if (m_documentUnit) {
            // A property whose items go by another name does not use this type; writeElement gives
            // it an anonymous one.
            writeItemSequence(xml, array, defaultItemName(array));
        } else {
            // Encoded arrays follow the WSDL 1.1 convention: restrict soapenc:Array and state the
            // item type in a wsdl:arrayType attribute, for example ns1:Retorno[] or xs:int[]. This
            // is why schema files also declare the wsdl prefix.
            xml.writeStartElement(XsNs, QStringLiteral("complexContent"));
            xml.writeStartElement(XsNs, QStringLiteral("restriction"));
            xml.writeAttribute(QStringLiteral("base"), QStringLiteral("soapenc:Array"));
            xml.writeEmptyElement(XsNs, QStringLiteral("attribute"));
            xml.writeAttribute(QStringLiteral("ref"), QStringLiteral("soapenc:arrayType"));
            xml.writeAttribute(WsdlNs, QStringLiteral("arrayType"),
                               typeName(array->itemType) + QStringLiteral("[]"));
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }

    void writeSimpleType(xml::StreamWriter& xml, const RemotableType* t) {
        xml.writeStartElement(XsNs, QStringLiteral("simpleType"));
        xml.writeAttribute(QStringLiteral("name"), t->xmlName);
        xml.writeStartElement(XsNs, QStringLiteral("restriction"));
        xml.writeAttribute(QStringLiteral("base"), QStringLiteral("xs:string"));
        // A named string type lists no values, so it comes out as xs:string under its own name; an
        // enumeration accepts only the values written here.
        for (const QString& value : t->values) {
            xml.writeEmptyElement(XsNs, QStringLiteral("enumeration"));
            xml.writeAttribute(QStringLiteral("value"), value);
        }
        xml.writeEndElement();
        xml.writeEndElement();
    }

    // The namespaces a schema's declarations refer to, besides its own.
    QStringList referencedNamespaces(const QString& ns) const {
        QSet<QString> refs;
        const auto refer = [&](const TypeRef& type) {
            if (type.type)
                refs.insert(type.type->ns);
            // writeElement may name an array's item type directly, without going through the array
            // type. The item's namespace is then needed even in a schema that otherwise knows only
            // the array.
            if (type.kind == TypeKind::Array && type.type->itemType.type)
                refs.insert(type.type->itemType.type->ns);
        };
        for (const RemotableType* t : m_d.types) {
            if (t->ns != ns)
                continue;
            for (const PropertyInfo& p : t->properties)
                refer(p.type);
            // For types that are not arrays the item type is unset and adds nothing.
            refer(t->itemType);
        }
        for (const InterfaceInfo* i : m_d.interfaces) {
            if (i->ns != ns)
                continue;
            for (const MethodInfo& m : i->methods) {
                for (const ParamInfo& p : m.params)
                    refer(p.type);
                refer(m.result);
            }
        }
        // A schema does not import its own target namespace, and an empty namespace has no schema
        // to import.
        refs.remove(ns);
        refs.remove(QString());
        QStringList ordered;
        // A QSet has no defined order, so the result is read off m_namespaces to keep the imports
        // in the same order from one run to the next.
        for (const QString& n : m_namespaces) {
            if (refs.contains(n))
                ordered.append(n);
        }
        return ordered;
    }

    // XML Schema wants the imports ahead of the declarations, so they are written first, followed
    // by the named types, the global elements and finally the operation wrappers.
    void writeSchema(xml::StreamWriter& xml, const QString& ns,
                     const std::function<QString(const QString&)>& fileOf) {
        xml.writeStartElement(XsNs, QStringLiteral("schema"));
        xml.writeAttribute(QStringLiteral("targetNamespace"), ns);
        if (m_documentUnit)
            xml.writeAttribute(QStringLiteral("elementFormDefault"), QStringLiteral("qualified"));
        bool encodedArrays = false;
        for (const RemotableType* t : m_d.types)
            encodedArrays |= !m_documentUnit && t->ns == ns && t->kind == TypeKind::Array;
        // referencedNamespaces looks only at the namespaces of registered types and so does not
        // see the soapenc names that writeArray puts in; their import is added here.
        if (encodedArrays) {
            xml.writeEmptyElement(XsNs, QStringLiteral("import"));
            xml.writeAttribute(QStringLiteral("namespace"), EncodingNs);
            if (!m_encodingLocation.isEmpty())
                xml.writeAttribute(QStringLiteral("schemaLocation"), m_encodingLocation);
        }
        for (const QString& other : referencedNamespaces(ns)) {
            xml.writeEmptyElement(XsNs, QStringLiteral("import"));
            xml.writeAttribute(QStringLiteral("namespace"), other);
            // An empty std::function tests false, which is how wsdl() leaves the location out.
            if (fileOf)
                xml.writeAttribute(QStringLiteral("schemaLocation"), fileOf(other));
        }

        QSet<QString> typesWritten;
        // Collects the type classes that an element class derives from. Take a class and an
        // element class derived from it, both registered as Retorno: the first supplies the
        // complex type and the second the global element.
        QSet<const RemotableType*> withElementClass;
        for (const RemotableType* t : m_d.types) {
            if (t->base)
                withElementClass.insert(t->base);
        }
        for (const RemotableType* t : m_d.types) {
            // A schema may define a type name only once, so the first registration under an XML
            // name is written and later ones are passed over.
            if (t->ns != ns || t->base || typesWritten.contains(t->xmlName))
                continue;
            typesWritten.insert(t->xmlName);
            switch (t->kind) {
            case TypeKind::Class:
                writeClass(xml, t);
                break;
            case TypeKind::Array:
                writeArray(xml, t);
                break;
            // Enumerations and named string types arrive here; both are restrictions of xs:string.
            default:
                writeSimpleType(xml, t);
                break;
            }
        }

        // Starts from a copy of the reserved wrapper names, so a type that shares its name with an
        // operation leaves that element to writeWrappers.
        QSet<QString> elementsWritten = m_operationElements.value(ns);
        for (const RemotableType* t : m_d.types) {
            if (t->ns != ns || elementsWritten.contains(t->xmlName))
                continue;
            // An element class is always an element; in a document-style unit every other
            // type is one too.
            const bool element = t->base || (m_documentUnit && !withElementClass.contains(t));
            if (!element)
                continue;
            elementsWritten.insert(t->xmlName);
            xml.writeEmptyElement(XsNs, QStringLiteral("element"));
            xml.writeAttribute(QStringLiteral("name"), t->xmlName);
            // The element and its type can have the same name because XML Schema keeps elements
            // and types in separate symbol spaces.
            xml.writeAttribute(QStringLiteral("type"), qname(t->ns, t->xmlName));
            xml.writeAttribute(QStringLiteral("nillable"), QStringLiteral("true"));
        }

        for (const InterfaceInfo* i : m_d.interfaces) {
            if (i->ns != ns || i->style() != Style::Document || i->binding != Binding::Soap)
                continue;
            for (const MethodInfo& m : i->methods)
                writeWrappers(xml, *i, m);
        }
        xml.writeEndElement();
    }

    // Declares the request and response elements that the document-style message parts point to.
    // With a Value parameter a, an Out parameter b and a result, the request holds a and the
    // response holds the result and then b. A parameter in neither of these two modes appears in
    // both elements.
    void writeWrappers(xml::StreamWriter& xml, const InterfaceInfo& i, const MethodInfo& m) {
        // The content callback runs while the sequence is open, so whatever it writes becomes the
        // wrapper's children; with nothing to write, the sequence stays empty.
        const auto wrapper = [&](const QString& name, const std::function<void()>& content) {
            xml.writeStartElement(XsNs, QStringLiteral("element"));
            xml.writeAttribute(QStringLiteral("name"), name);
            xml.writeStartElement(XsNs, QStringLiteral("complexType"));
            xml.writeStartElement(XsNs, QStringLiteral("sequence"));
            content();
            xml.writeEndElement();
            xml.writeEndElement();
            xml.writeEndElement();
        };
        wrapper(m.name, [&] {
            for (const ParamInfo& p : m.params) {
                if (p.mode != PassingMode::Out)
                    writeElement(xml, i.ns, p.name, p.type, p.flags, p.arrayItemName, false);
            }
        });
        wrapper(m.name + QStringLiteral("Response"), [&] {
            if (m.hasResult())
                writeElement(xml, i.ns, m.resultElementName(Style::Document), m.result, m.resultFlags,
                             m.resultItemName, false);
            for (const ParamInfo& p : m.params) {
                if (p.mode != PassingMode::Value)
                    writeElement(xml, i.ns, p.name, p.type, p.flags, p.arrayItemName, false);
            }
        });
    }

    // writeMessages and writePortType both take the name from here, which keeps definition and
    // reference equal. Method Consulta of interface IServico gives IServico_Consulta_In; the
    // interface name keeps methods of the same name in two interfaces apart.
    static QString messageName(const InterfaceInfo& i, const MethodInfo& m, bool in) {
        return i.name + QLatin1Char('_') + m.name + (in ? QStringLiteral("_In") : QStringLiteral("_Out"));
    }

    void writePart(xml::StreamWriter& xml, const QString& name, const QString& attribute,
                   const QString& value) {
        xml.writeEmptyElement(WsdlNs, QStringLiteral("part"));
        xml.writeAttribute(QStringLiteral("name"), name);
        xml.writeAttribute(attribute, value);
    }

    void writeMessages(xml::StreamWriter& xml, const InterfaceInfo& i) {
        for (const MethodInfo& m : i.methods) {
            // Both messages are written even when one has no parts, because the port type refers
            // to an input and an output for each method.
            for (const bool in : {true, false}) {
                xml.writeStartElement(WsdlNs, QStringLiteral("message"));
                xml.writeAttribute(QStringLiteral("name"), messageName(i, m, in));
                if (i.binding != Binding::Soap) {
                    if (in) {
                        for (const ParamInfo& p : m.params)
                            writePart(xml, p.name, QStringLiteral("type"), typeName(p.type));
                    } else if (m.hasResult()) {
                        // The part name Body is repeated in the mimeXml element of writeBinding
                        // and must stay the same. A scalar result has no registered element name,
                        // so the method's name in the interface's namespace stands for it.
                        writePart(xml, QStringLiteral("Body"), QStringLiteral("element"),
                                  qname(m.result.type ? m.result.type->ns : i.ns,
                                        m.result.type ? m.result.type->xmlName : m.name));
                    }
                } else if (i.style() == Style::Document) {
                    // Document style has a single part that points to the wrapper element; the
                    // parameters themselves are described in the schema.
                    writePart(xml, QStringLiteral("parameters"), QStringLiteral("element"),
                              qname(i.ns, in ? m.name : m.name + QStringLiteral("Response")));
                } else {
                    // In rpc style the result comes first and the parameters follow in declared
                    // order, each as a part with a type.
                    if (!in && m.hasResult())
                        writePart(xml, m.resultElementName(Style::Rpc), QStringLiteral("type"),
                                  typeName(m.result));
                    for (const ParamInfo& p : m.params) {
                        const bool travels = in ? p.mode != PassingMode::Out : p.mode != PassingMode::Value;
                        if (travels)
                            writePart(xml, p.name, QStringLiteral("type"), typeName(p.type));
                    }
                }
                xml.writeEndElement();
            }
        }
    }

    void writePortType(xml::StreamWriter& xml, const InterfaceInfo& i) {
        xml.writeStartElement(WsdlNs, QStringLiteral("portType"));
        xml.writeAttribute(QStringLiteral("name"), i.name);
        for (const MethodInfo& m : i.methods) {
            xml.writeStartElement(WsdlNs, QStringLiteral("operation"));
            xml.writeAttribute(QStringLiteral("name"), m.name);
            xml.writeEmptyElement(WsdlNs, QStringLiteral("input"));
            xml.writeAttribute(QStringLiteral("message"), local(messageName(i, m, true)));
            xml.writeEmptyElement(WsdlNs, QStringLiteral("output"));
            xml.writeAttribute(QStringLiteral("message"), local(messageName(i, m, false)));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }

    // Literal bodies get their namespace from the wrapper elements in the schema. An encoded body
    // has no such element, so the namespace of the call is stated here. Input and output use the
    // same form.
    void writeSoapBody(xml::StreamWriter& xml, const InterfaceInfo& i) {
        xml.writeEmptyElement(WsdlSoapNs, QStringLiteral("body"));
        if (i.style() == Style::Document) {
            xml.writeAttribute(QStringLiteral("use"), QStringLiteral("literal"));
        } else {
            xml.writeAttribute(QStringLiteral("use"), QStringLiteral("encoded"));
            xml.writeAttribute(QStringLiteral("namespace"), i.ns);
            xml.writeAttribute(QStringLiteral("encodingStyle"), EncodingNs);
        }
    }

    void writeBinding(xml::StreamWriter& xml, const InterfaceInfo& i) {
        xml.writeStartElement(WsdlNs, QStringLiteral("binding"));
        xml.writeAttribute(QStringLiteral("name"), i.name + QStringLiteral("Binding"));
        xml.writeAttribute(QStringLiteral("type"), local(i.name));
        const QString style =
            i.style() == Style::Document ? QStringLiteral("document") : QStringLiteral("rpc");
        if (i.binding == Binding::Soap) {
            xml.writeEmptyElement(WsdlSoapNs, QStringLiteral("binding"));
            xml.writeAttribute(QStringLiteral("style"), style);
            xml.writeAttribute(QStringLiteral("transport"), SoapHttpTransport);
        } else {
            xml.writeEmptyElement(WsdlHttpNs, QStringLiteral("binding"));
            // Any binding that is neither SOAP nor HttpGet is described as POST, here and in the
            // input content below.
            xml.writeAttribute(QStringLiteral("verb"), i.binding == Binding::HttpGet
                                                           ? QStringLiteral("GET")
                                                           : QStringLiteral("POST"));
        }
        for (const MethodInfo& m : i.methods) {
            xml.writeStartElement(WsdlNs, QStringLiteral("operation"));
            xml.writeAttribute(QStringLiteral("name"), m.name);
            if (i.binding == Binding::Soap) {
                xml.writeEmptyElement(WsdlSoapNs, QStringLiteral("operation"));
                xml.writeAttribute(QStringLiteral("soapAction"), i.soapAction(m.name));
                xml.writeAttribute(QStringLiteral("style"), style);
                xml.writeStartElement(WsdlNs, QStringLiteral("input"));
                writeSoapBody(xml, i);
                xml.writeEndElement();
                xml.writeStartElement(WsdlNs, QStringLiteral("output"));
                writeSoapBody(xml, i);
                xml.writeEndElement();
            } else {
                xml.writeEmptyElement(WsdlHttpNs, QStringLiteral("operation"));
                // The path is relative to the address of the port, so each operation has its own
                // path below it.
                xml.writeAttribute(QStringLiteral("location"), QLatin1Char('/') + m.name);
                xml.writeStartElement(WsdlNs, QStringLiteral("input"));
                if (i.binding == Binding::HttpGet) {
                    xml.writeEmptyElement(WsdlHttpNs, QStringLiteral("urlEncoded"));
                } else {
                    xml.writeEmptyElement(WsdlMimeNs, QStringLiteral("content"));
                    xml.writeAttribute(QStringLiteral("type"),
                                       QStringLiteral("application/x-www-form-urlencoded"));
                }
                xml.writeEndElement();
                xml.writeStartElement(WsdlNs, QStringLiteral("output"));
                // Without a result the output message has no Body part to refer to, so the output
                // element stays empty.
                if (m.hasResult()) {
                    xml.writeEmptyElement(WsdlMimeNs, QStringLiteral("mimeXml"));
                    xml.writeAttribute(QStringLiteral("part"), QStringLiteral("Body"));
                }
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }

    // Held by reference, so the description must outlive the writer; the methods below use a
    // writer only within one call on the description itself.
    const ServiceDescription& m_d;
    // In order of first use, which sets the prefix numbers, the order of the schemas and the
    // numbers of the schema files.
    QStringList m_namespaces;
    QHash<QString, QString> m_prefixes;
    // Wrapper element names by interface namespace, filled in the constructor and only read
    // afterwards.
    QHash<QString, QSet<QString>> m_operationElements;
    bool m_documentUnit = false;
    QString m_encodingLocation;
};

} // namespace

// A unit without interfaces is refused, so a description made here has a first interface to take
// the target namespace from; a unit without types is accepted. The type pointers belong to the
// registry and are lost when it is cleared.
ServiceDescription ServiceDescription::ofUnit(const QString& unit, const QString& address) {
    ServiceDescription d;
    d.unit = unit;
    d.address = address;
    d.interfaces = InvokableRegistry::instance().interfacesOfUnit(unit);
    if (d.interfaces.isEmpty())
        throw std::invalid_argument(("no registered contract unit " + unit).toStdString());
    d.types = RemotableTypeRegistry::instance().typesOfUnit(unit);
    return d;
}

// No encoding location is set here, so the text stands alone and names the SOAP encoding by
// namespace only.
QByteArray ServiceDescription::wsdl() const {
    return DescriptionWriter(*this).wsdl();
}

QList<ServiceDescription::SchemaFile> ServiceDescription::descriptionFiles() const {
    DescriptionWriter writer(*this);
    if (!writer.usesEncoding())
        return {{QString(), unit + QStringLiteral(".wsdl"), writer.wsdl()}};
    // Must come before writer.wsdl(), which writes the location into the imports. The same
    // constant names the file in the list, so the import finds it if the files are kept together.
    writer.setEncodingLocation(EncodingSchemaFile);
    return {{QString(), unit + QStringLiteral(".wsdl"), writer.wsdl()},
            {EncodingNs, EncodingSchemaFile, DescriptionWriter::encodingSchema()}};
}

QList<ServiceDescription::SchemaFile> ServiceDescription::schemaFiles() const {
    DescriptionWriter writer(*this);
    if (writer.usesEncoding())
        writer.setEncodingLocation(EncodingSchemaFile);
    // The whole table is filled before any schema is written, because a schema may import one that
    // comes later in the list. For a unit Notas the files are Notas-1.xsd, Notas-2.xsd and so on,
    // with the same numbers as the prefixes.
    QHash<QString, QString> files;
    for (const QString& ns : writer.namespaces())
        files.insert(ns, unit + QStringLiteral("-%1.xsd").arg(files.size() + 1));
    const auto fileOf = [&](const QString& ns) {
        return files.value(ns);
    };

    QList<SchemaFile> result;
    QByteArray entry;
    xml::StreamWriter xml(&entry);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeNamespace(XsNs, QStringLiteral("xs"));
    xml.writeStartElement(XsNs, QStringLiteral("schema"));
    // The entry schema has no target namespace and declares nothing itself; it only imports the
    // others, so a reader can load the whole set from one file.
    for (const QString& ns : writer.namespaces()) {
        xml.writeEmptyElement(XsNs, QStringLiteral("import"));
        xml.writeAttribute(QStringLiteral("namespace"), ns);
        xml.writeAttribute(QStringLiteral("schemaLocation"), files.value(ns));
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // The entry goes in first with an empty namespace, and only once the document is ended, so
    // that the stored bytes are complete.
    result.append({QString(), unit + QStringLiteral(".xsd"), entry});
    for (const QString& ns : writer.namespaces())
        result.append({ns, files.value(ns), writer.schemaFile(ns, fileOf)});
    if (writer.usesEncoding())
        result.append({EncodingNs, EncodingSchemaFile, DescriptionWriter::encodingSchema()});
    return result;
}

} // namespace kestu::soap
