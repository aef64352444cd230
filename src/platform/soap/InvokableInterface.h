#pragma once

// What the invokable-interface registry holds about one contract interface: its identity,
// where and how its messages would be addressed, and each operation with its arguments and
// result. Nothing here can call a service; the description is what a caller would need.

#include "platform/soap/ElementFlags.h"
#include "platform/soap/RemotableType.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace kestu::soap {

// Invoke options of an interface; the document option is what makes an interface
// document style rather than rpc.
enum class InvokeOption : quint8 {
    Document = 1,
    Literal = 2,
};
Q_DECLARE_FLAGS(InvokeOptions, InvokeOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(InvokeOptions)

// How a client reaches an interface: SOAP messages, or plain HTTP requests whose arguments travel
// as a query string (GET) or a form (POST) and whose answer is the result's XML element.
enum class Binding : quint8 { Soap, HttpGet, HttpPost };

struct ParamInfo {
    QString name;
    TypeRef type;
    PassingMode mode = PassingMode::Value;

    // Set by the registry's parameter information; an argument without it keeps the default:
    // no namespace, no item name, no flags.
    bool hasInfo = false;
    QString ns;
    QString arrayItemName;
    ElementFlags flags;
};

struct MethodInfo {
    QString name;
    QList<ParamInfo> params;
    TypeRef result; // kind None: the operation returns nothing

    // Set by the registry's method information.
    bool hasInfo = false;
    QString returnName;
    ElementFlags resultFlags;
    // Set by the parameter information of the result.
    bool hasResultInfo = false;
    QString resultNs;
    QString resultItemName;

    bool hasResult() const { return result.kind != TypeKind::None; }
    // The element that carries the result: the registered return name, else the operation's
    // name with "Result" in document style and "return" in rpc style.
    QString resultElementName(Style style) const;
    const ParamInfo* param(const QString& paramName) const;
};

struct InterfaceInfo {
    QString unit;
    QString name;
    QUuid guid;
    QString ns;
    QString encoding; // WSDL encoding; empty when the contract names none
    bool wideStrings = false;
    Binding binding = Binding::Soap;
    QList<MethodInfo> methods;

    bool hasDefaultSoapAction = false;
    QString soapActionPattern; // "%operationName%" stands for the operation's name
    InvokeOptions options;

    Style style() const { return options.testFlag(InvokeOption::Document) ? Style::Document : Style::Rpc; }
    // The SOAP action of one operation, or an empty string when there is no default action.
    QString soapAction(const QString& operation) const;
    const MethodInfo* method(const QString& methodName) const;
};

} // namespace kestu::soap
