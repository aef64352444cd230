/*
 * Turns a data object, or the arguments of an operation, into XML by walking the property
 * descriptions of its class. The work takes two passes over the object tree: the first gathers the
 * namespaces in use and gives them prefixes, the second writes the elements. The style decides
 * throughout whether element names are qualified (Document) or carry xsi:type attributes (Rpc).
 * Nested objects and arrays lead back into the same property loop, so the tree must be free of
 * cycles.
 */
#include "platform/soap/XmlWriter.h"

#include "platform/soap/RemotableObject.h"
#include "platform/soap/XSDateTime.h"
#include "platform/soap/XSDecimal.h"

#include "platform/xml/XmlStreamWriter.h"

#include <QMap>
#include <QXmlStreamReader>

namespace kestu::soap {

namespace {

const QString XsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString XsdNs = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString SoapEncNs = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");

// Serves one document: the prefixes gathered for its root stay in the instance, and each public
// entry point creates a fresh one.
class Writer {
public:
    Writer(QByteArray* out, Style style)
        : m_xml(out)
        , m_style(style) {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(2);
    }

    void writeRoot(const RemotableObject& object, const QString& elementName, bool operation = false) {
        // Has to run before anything is written, because the declarations below and each later
        // type name read the prefixes it assigns.
        collectNamespaces(object);
        const RemotableType* cls = object.remotableClass();
        const QString name = elementName.isEmpty() ? cls->xmlName : elementName;
        // Declared ahead of the start tag, the prefixes land on the root element itself.
        m_xml.writeNamespace(XsiNs, QStringLiteral("xsi"));
        // Only Rpc output writes type names as attribute values. Those values spell "xsd:" and
        // "SOAP-ENC:" literally elsewhere in this class, so the prefixes bound here must stay the
        // same as those strings.
        if (m_style == Style::Rpc) {
            m_xml.writeNamespace(XsdNs, QStringLiteral("xsd"));
            m_xml.writeNamespace(SoapEncNs, QStringLiteral("SOAP-ENC"));
        }
        // The map is ordered by namespace, so declarations need not come out in prefix order: if
        // "urn:b" was met first and "urn:a" second, ns2 is declared before ns1.
        for (auto it = m_prefixes.cbegin(); it != m_prefixes.cend(); ++it)
            m_xml.writeNamespace(it.key(), it.value());
        // A plain Rpc root has no namespace and names its class through xsi:type instead; an
        // operation's element is qualified in both styles and gets no xsi:type.
        if (m_style == Style::Document || operation)
            m_xml.writeStartElement(cls->ns, name);
        else
            m_xml.writeStartElement(name);
        if (m_style == Style::Rpc && !operation)
            writeType(cls);
        writeProperties(object, operation);
        m_xml.writeEndElement();
    }

private:
    void addNamespace(const QString& ns) {
        // The number comes from the map's size, which only grows, so the first namespace gets ns1,
        // the next ns2, and no prefix is given twice. A namespace already present keeps its
        // prefix.
        if (!ns.isEmpty() && !m_prefixes.contains(ns))
            m_prefixes.insert(ns, QStringLiteral("ns%1").arg(m_prefixes.size() + 1));
    }

    // Every namespace is declared once on the root element, so that the prefixes that
    // xsi:type values name are in scope wherever they are used.
    void collectNamespaces(const RemotableObject& object) {
        addNamespace(object.remotableClass()->ns);
        for (const PropertyInfo& p : object.properties()) {
            if (p.type.type)
                addNamespace(p.type.type->ns);
            if (p.type.kind == TypeKind::Class) {
                // The cast gives null both for an empty property and for a held object that has no
                // properties of its own, and neither has anything further to collect.
                if (const auto* nested = dynamic_cast<const RemotableObject*>(object.object(p.name)))
                    collectNamespaces(*nested);
            } else if (p.type.kind == TypeKind::Array) {
                // An empty array still names its item type in arrayType, so that namespace is
                // needed even when there are no items to visit.
                if (p.type.type->itemType.type)
                    addNamespace(p.type.type->itemType.type->ns);
                for (const auto& item : object.items(p.name))
                    collectNamespaces(*item);
            }
        }
    }

    // Relies on the type's namespace having been collected; a lookup that misses yields an empty
    // prefix, not an error.
    QString qualifiedType(const RemotableType* type) const {
        return m_prefixes.value(type->ns) + QLatin1Char(':') + type->xmlName;
    }

    // Registered types go by their own namespace prefix, built-in kinds by xsd. As xsd is declared
    // for Rpc only, call this in that style alone.
    QString schemaType(const TypeRef& type) const {
        if (type.type)
            return qualifiedType(type.type);
        return QStringLiteral("xsd:") + TypeRef::schemaName(type.kind);
    }

    // Call directly after the start of an element, since attributes cannot follow its content.
    void writeType(const RemotableType* type) {
        m_xml.writeAttribute(XsiNs, QStringLiteral("type"), qualifiedType(type));
    }

    // In Document style an empty namespace is how callers ask for an unqualified element; in Rpc
    // style the namespace is ignored.
    void startElement(const QString& ns, const QString& name) {
        if (m_style == Style::Document && !ns.isEmpty())
            m_xml.writeStartElement(ns, name);
        else
            m_xml.writeStartElement(name);
    }

    void writeNil(const QString& ns, const QString& name) {
        startElement(ns, name);
        m_xml.writeAttribute(XsiNs, QStringLiteral("nil"), QStringLiteral("true"));
        m_xml.writeEndElement();
    }

    // An unassigned boolean or number is written as its zero value, "false" or "0". For the
    // remaining kinds other than enumerations the flag plays no part and the value's own text is
    // used.
    static QString scalarText(const TypeRef& type, const QVariant& value, bool assigned) {
        switch (type.kind) {
        case TypeKind::Boolean:
            return (assigned && value.toBool()) ? QStringLiteral("true") : QStringLiteral("false");
        case TypeKind::Integer:
        case TypeKind::Byte:
        case TypeKind::SmallInt:
            return assigned ? QString::number(value.toLongLong()) : QStringLiteral("0");
        case TypeKind::Enumeration:
            // An enumeration left unassigned holds its first value, as an ordinal 0 would.
            return assigned ? value.toString() : type.type->values.value(0);
        case TypeKind::Variant:
            if (value.typeId() == QMetaType::Bool)
                return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            return value.toString();
        default:
            return value.toString();
        }
    }

    void writeScalar(const QString& ns, const QString& name, const TypeRef& type, const QVariant& value,
                     bool assigned) {
        startElement(ns, name);
        if (m_style == Style::Rpc) {
            QString xsiType = schemaType(type);
            // A variant has no declared type to name, so the held value decides: a bool is
            // xsd:boolean, an int xsd:int, and anything else, such as the double 2.5, goes out as
            // xsd:string.
            if (type.kind == TypeKind::Variant)
                xsiType = value.typeId() == QMetaType::Bool  ? QStringLiteral("xsd:boolean")
                          : value.typeId() == QMetaType::Int ? QStringLiteral("xsd:int")
                                                             : QStringLiteral("xsd:string");
            m_xml.writeAttribute(XsiNs, QStringLiteral("type"), xsiType);
        }
        writeText(scalarText(type, value, assigned));
        m_xml.writeEndElement();
    }

    // The text reads back as written wherever XML can carry it (see platform/xml/XmlText.h).
    void writeText(const QString& text) { m_xml.writeCharacters(text); }

    // Copies a held XML document token by token; it was checked to be one well-formed
    // element when it was assigned.
    void copyDocument(const QString& text) {
        QXmlStreamReader reader(text);
        while (!reader.atEnd()) {
            reader.readNext();
            // The held text lands inside an element that is still open, so the tokens marking its
            // own start and end as a document must not reach the output.
            if (reader.isStartDocument() || reader.isEndDocument())
                continue;
            m_xml.writeCurrentToken(reader);
        }
    }

    void writeObjectElement(const QString& ns, const QString& name, const RemotableObject& object) {
        startElement(ns, name);
        // Names the class of the object itself, not the declared type of the property, so the
        // reader learns which class was really sent.
        if (m_style == Style::Rpc)
            writeType(object.remotableClass());
        writeProperties(object);
        m_xml.writeEndElement();
    }

    // An explicit item name wins in both styles. Without one, Rpc uses "item" and Document uses
    // the item type's name.
    QString itemElementName(const PropertyInfo& p) const {
        if (!p.itemName.isEmpty())
            return p.itemName;
        if (m_style == Style::Rpc)
            return QStringLiteral("item");
        const TypeRef& item = p.type.type->itemType;
        return item.type ? item.type->xmlName : TypeRef::schemaName(item.kind);
    }

    void writeItems(const RemotableObject& object, const PropertyInfo& p, const QString& ns) {
        const TypeRef& itemType = p.type.type->itemType;
        const QString itemName = itemElementName(p);
        if (itemType.kind == TypeKind::Class) {
            for (const auto& item : object.items(p.name))
                writeObjectElement(ns, itemName, *item);
        } else {
            // A value present in the list counts as assigned, hence the fixed true.
            for (const QVariant& v : object.scalarItems(p.name))
                writeScalar(ns, itemName, itemType, v, true);
        }
    }

    // Must pick between the two lists by the same test as writeItems, or the size in arrayType
    // would differ from the number of items written.
    int itemCount(const RemotableObject& object, const PropertyInfo& p) const {
        return p.type.type->itemType.kind == TypeKind::Class ? int(object.items(p.name).size())
                                                             : int(object.scalarItems(p.name).size());
    }

    void writeArray(const RemotableObject& object, const PropertyInfo& p, const QString& ns) {
        const RemotableType* array = p.type.type;
        // Bytes go out as one base64 text, read through value() and not as items. Testing this
        // first means the Unbounded flag has no effect on a byte array.
        if (array->itemType.kind == TypeKind::Byte) {
            startElement(ns, p.name);
            if (m_style == Style::Rpc)
                m_xml.writeAttribute(XsiNs, QStringLiteral("type"), QStringLiteral("xsd:base64Binary"));
            m_xml.writeCharacters(QString::fromLatin1(object.value(p.name).toByteArray().toBase64()));
            m_xml.writeEndElement();
            return;
        }
        if (p.flags.testFlag(ElementFlag::Unbounded)) {
            // Repeated elements in place of a wrapper; they belong to the declaring class.
            PropertyInfo inPlace = p;
            // Filling the copy's item name keeps itemElementName from reaching its defaults: a
            // property Line with two items gives two Line elements. With no items nothing is
            // written, whereas a wrapped array still leaves its empty wrapper.
            if (inPlace.itemName.isEmpty())
                inPlace.itemName = p.name;
            writeItems(object, inPlace, ns);
            return;
        }
        startElement(ns, p.name);
        if (m_style == Style::Rpc) {
            m_xml.writeAttribute(XsiNs, QStringLiteral("type"), QStringLiteral("SOAP-ENC:Array"));
            m_xml.writeAttribute(SoapEncNs, QStringLiteral("arrayType"),
                                 schemaType(array->itemType) +
                                     QStringLiteral("[%1]").arg(itemCount(object, p)));
        }
        // The items of a registered array type live in the array's namespace.
        writeItems(object, p, array->ns.isEmpty() ? ns : array->ns);
        m_xml.writeEndElement();
    }

    // An operation's arguments are all written; one left unassigned is nil where it may be.
    void writeProperties(const RemotableObject& object, bool arguments = false) {
        const QString classNs = object.remotableClass()->ns;
        for (const PropertyInfo& p : object.properties()) {
            const bool assigned = object.isAssigned(p.name);
            // A property with a stored test is left out entirely while unassigned, so neither a
            // default nor a nil stands in for it.
            if (p.storedTest && !assigned)
                continue;
            const QString ns = p.flags.testFlag(ElementFlag::Unqualified) ? QString() : classNs;
            const bool nillable = p.flags.testFlag(ElementFlag::Nillable);
            if (arguments && !assigned && nillable) {
                writeNil(ns, p.name);
                continue;
            }
            switch (p.type.kind) {
            case TypeKind::Class:
            case TypeKind::DateTime:
            case TypeKind::Decimal: {
                // The form follows what is actually held, found by the casts below. With nothing
                // held, the element is nil if allowed and otherwise absent.
                const SchemaObject* held = object.object(p.name);
                if (!held) {
                    if (nillable)
                        writeNil(ns, p.name);
                } else if (const auto* data = dynamic_cast<const RemotableObject*>(held)) {
                    writeObjectElement(ns, p.name, *data);
                } else if (const auto* dateTime = dynamic_cast<const XSDateTime*>(held)) {
                    writeScalar(ns, p.name, p.type, dateTime->toXml(), true);
                } else if (const auto* decimal = dynamic_cast<const XSDecimal*>(held)) {
                    writeScalar(ns, p.name, p.type, decimal->toXml(), true);
                }
                break;
            }
            case TypeKind::Array:
                writeArray(object, p, ns);
                break;
            case TypeKind::XmlDocument: {
                const QString text = object.value(p.name).toString();
                if (text.isEmpty()) {
                    if (nillable)
                        writeNil(ns, p.name);
                } else if (p.reference) {
                    // For a reference the document's own root element takes the place of the
                    // property's element; otherwise the document is wrapped in an element with the
                    // property's name.
                    copyDocument(text);
                } else {
                    startElement(ns, p.name);
                    copyDocument(text);
                    m_xml.writeEndElement();
                }
                break;
            }
            case TypeKind::Variant:
                // Tests the value itself and not the assigned flag, so this nil also applies
                // outside operation arguments. A variant with no value that is not nillable
                // becomes an element with empty text.
                if (!object.value(p.name).isValid() && nillable) {
                    writeNil(ns, p.name);
                    break;
                }
                writeScalar(ns, p.name, p.type, object.value(p.name), assigned);
                break;
            default:
                // In a data object an unassigned integer without a stored test is written as 0
                // even if nillable; only arguments turn it into nil above.
                writeScalar(ns, p.name, p.type, object.value(p.name), assigned);
                break;
            }
        }
    }

    xml::StreamWriter m_xml;
    Style m_style;
    // Maps namespace to prefix; filled before the first element is written and only read
    // afterwards.
    QMap<QString, QString> m_prefixes;
};

} // namespace

// The empty name makes the root take the xmlName of the arguments' class, and the true flag
// selects the operation rules for the root and for unassigned arguments.
QByteArray XmlWriter::writeOperation(const RemotableObject& arguments, Style style) {
    QByteArray out;
    Writer writer(&out, style);
    writer.writeRoot(arguments, QString(), true);
    if (out.startsWith('\n'))
        out.remove(0, 1);
    return out;
}

// An empty elementName falls back to the xmlName of the object's class.
QByteArray XmlWriter::write(const RemotableObject& object, Style style, const QString& elementName) {
    QByteArray out;
    Writer writer(&out, style);
    writer.writeRoot(object, elementName);
    // Without a document start, auto-formatting opens with a line break.
    if (out.startsWith('\n'))
        out.remove(0, 1);
    return out;
}

} // namespace kestu::soap
