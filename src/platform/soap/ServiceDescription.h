#pragma once

// The service description (WSDL 1.1 with embedded XML Schema) of one contract unit, written
// from the registries, so that a SOAP client that knows nothing of this library can read the
// contract: its interfaces as port types and bindings, its operations' messages and its types.
//
// - Schemas: one per namespace. Each data class is a complex type whose sequence holds its
//   properties in writing order, their element flags as minOccurs="0" (optional),
//   maxOccurs="unbounded" (items repeated in place), nillable="true" and form="unqualified".
//   A class that declares no properties is a type whose fields are not part of the
//   declarations: its content is left open (any elements), never made up. An element class
//   (the element of a type/element pair) is a global element of its type; in a unit with a
//   document-style interface every other class, enumeration and array type is one too, unless an
//   operation's element has its name. Enumerations restrict xs:string to their values; array
//   types are sequences of their items under the item name (rpc style: SOAP-encoded arrays); an
//   array of bytes is xs:base64Binary; a named string type restricts xs:string.
// - Document-style interfaces: document/literal, wrapped. Operation Op takes the element Op of
//   the interface's namespace, holding its arguments, and answers with OpResponse, holding the
//   result element (see MethodInfo::resultElementName).
// - Rpc-style interfaces: rpc/encoded, one message part per argument and a "return" part (or the
//   result element name), in the interface's namespace.
// - HTTP bindings: arguments as a query string (GET) or form (POST); the answer is the result's
//   global element.
// Each binding's operations carry their SOAP actions; every port is at the given address.
// - Rpc/encoded arrays derive from the SOAP encoding's Array type. Its namespace is imported by
//   name alone in wsdl(); the files for a folder (descriptionFiles(), schemaFiles()) carry the
//   encoding's declarations they use as a schema of their own beside them, imported by its file
//   name, so that a client with no network reads them.

#include "platform/soap/InvokableInterface.h"
#include "platform/soap/RemotableType.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kestu::soap {

struct ServiceDescription {
    QString unit;
    QList<const InterfaceInfo*> interfaces;
    QList<const RemotableType*> types;
    QString address;

    // The unit's interfaces and types as the registries hold them. Throws std::invalid_argument
    // when no interface of that unit is registered.
    static ServiceDescription ofUnit(const QString& unit, const QString& address);

    struct SchemaFile {
        QString ns;
        QString fileName; // "UNIT-N.xsd"
        QByteArray text;
    };

    // The file beside a unit's files that declares what they use of the SOAP encoding.
    static inline const QString EncodingSchemaFile = QStringLiteral("soap-encoding.xsd");

    QByteArray wsdl() const;
    // The WSDL as "UNIT.wsdl", and after it the SOAP encoding's schema when the WSDL imports it.
    QList<SchemaFile> descriptionFiles() const;
    // The schemas the WSDL embeds, as files that import each other by file name, and first an
    // entry schema ("UNIT.xsd", no namespace of its own) that imports them all, so that one
    // schema file validates any element of the unit; last the SOAP encoding's schema when they
    // import it.
    QList<SchemaFile> schemaFiles() const;
};

} // namespace kestu::soap
