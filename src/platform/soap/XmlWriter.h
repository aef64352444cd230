#pragma once

// Writes a data object as the XML a message would carry, so that the contract rules can be
// seen in real XML: which properties are written (assigned ones, and those without a stored
// test), nil markers, qualified and unqualified elements, array items under their element
// names, enumeration values by name, date-times and decimals in the schema's forms.
//
// Document style writes the literal elements of the class's schema: every element in the
// namespace of the class that declares it unless it is unqualified. Rpc style writes the
// encoded form: unqualified elements that carry their xsi:type, arrays as SOAP-encoded arrays
// of "item" elements. An object property that holds nothing is written as nil when it is
// nillable and left out otherwise, since there is no value to write.

#include "platform/soap/ElementFlags.h"

#include <QByteArray>
#include <QString>

namespace kestu::soap {

class RemotableObject;

class XmlWriter {
public:
    // The object as one element named elementName (default: its class's XML name).
    static QByteArray write(const RemotableObject& object, Style style,
                            const QString& elementName = QString());
    // An operation's element in a message body (see OperationRequest): qualified in the object's
    // namespace in both styles, and without a type of its own; its arguments as any object's
    // properties.
    static QByteArray writeOperation(const RemotableObject& arguments, Style style);
};

} // namespace kestu::soap
