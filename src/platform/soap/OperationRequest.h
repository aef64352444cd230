#pragma once

// The request of one operation of a registered interface, as the body of a SOAP envelope
// carries it: the operation's element, in the interface's namespace, holding one element per
// argument that travels to the service (those passed by value or by reference, in declaration
// order), each with the flags and array item name of its parameter information. Arguments are
// assigned through arguments(), as any data object's properties are; every argument is written:
// one left unassigned is nil where its parameter is nillable, else its type's empty value.
//
// The library never sends a request; this is what a client of the registered contract sends,
// so that the contract's messages can be seen and compared with other clients'.

#include "platform/soap/InvokableInterface.h"
#include "platform/soap/RemotableObject.h"

#include <QByteArray>

#include <memory>

namespace kestu::soap {

class OperationRequest {
public:
    // Throws std::invalid_argument when the interface has no such operation.
    OperationRequest(const InterfaceInfo& iface, const QString& operation);
    ~OperationRequest();

    RemotableObject& arguments() { return *m_arguments; }
    QByteArray toXml() const;

private:
    std::unique_ptr<RemotableType> m_type;
    std::unique_ptr<RemotableObject> m_arguments;
    Style m_style;
};

} // namespace kestu::soap
