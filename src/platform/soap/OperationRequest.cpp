/*
 * Treats a request as a data object of a class made up on the spot: the constructor turns the
 * arguments that travel into properties of a type the request owns, callers fill the object, and
 * toXml writes it in the style the interface had at construction.
 */
#include "platform/soap/OperationRequest.h"

#include "platform/soap/XmlWriter.h"

#include <stdexcept>

namespace kestu::soap {

OperationRequest::OperationRequest(const InterfaceInfo& iface, const QString& operation)
    : m_style(iface.style()) {
    const MethodInfo* method = iface.method(operation);
    if (!method)
        throw std::invalid_argument(
            (iface.name + QStringLiteral(" has no operation ") + operation).toStdString());
    m_type = std::make_unique<RemotableType>();
    m_type->kind = TypeKind::Class;
    m_type->name = m_type->xmlName = method->name;
    m_type->ns = iface.ns;
    m_type->unit = iface.unit;
    for (const ParamInfo& p : method->params) {
        // Arguments a (value), b (out) and c (var) give the properties a and c.
        if (p.mode == PassingMode::Out)
            continue;
        PropertyInfo property;
        property.name = p.name;
        property.type = p.type;
        property.flags = p.flags;
        property.itemName = p.arrayItemName;
        m_type->properties.append(property);
    }
    // The object takes its property list from the type while it is built, so the properties must
    // be complete by now.
    m_arguments = std::make_unique<RemotableObject>(m_type.get());
}

OperationRequest::~OperationRequest() {
    // The arguments refer to the operation's type.
    m_arguments.reset();
}

QByteArray OperationRequest::toXml() const {
    return XmlWriter::writeOperation(*m_arguments, m_style);
}

} // namespace kestu::soap
