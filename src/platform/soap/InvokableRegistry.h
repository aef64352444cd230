#pragma once

// The run time's invokable-interface registry: every contract interface the library
// declares, in the order the contract modules registered them, each with its default SOAP
// action, invoke options and per-operation and per-argument information. Contract modules
// fill it at library load, one registration step at a time, exactly as the run time's
// registration calls go; tools and tests read it.

#include "platform/soap/InvokableInterface.h"

#include <deque>
#include <memory>

namespace kestu::soap {

class InvokableRegistry {
public:
    // The parameter name that addresses an operation's result in registerParamInfo.
    static inline const QString ResultParam = QStringLiteral("Result");

    static InvokableRegistry& instance();

    InvokableRegistry() = default;
    InvokableRegistry(const InvokableRegistry&) = delete;
    InvokableRegistry& operator=(const InvokableRegistry&) = delete;

    // Step 1: the interface with its namespace, WSDL encoding and declared operations.
    // Throws std::invalid_argument for a null or already registered GUID, or an empty name.
    const InterfaceInfo* registerInterface(InterfaceInfo info);
    // Step 2: the default SOAP action pattern.
    void registerDefaultSoapAction(const QUuid& iface, const QString& pattern);
    // Step 3: the invoke options.
    void registerInvokeOptions(const QUuid& iface, InvokeOptions options);
    // Step 4: an operation's return element name and the element flags of its result.
    void registerMethodInfo(const QUuid& iface, const QString& method, const QString& returnName,
                            ElementFlags resultFlags);
    // Step 5: an argument's (or, with ResultParam, the result's) namespace, array item name
    // and element flags.
    void registerParamInfo(const QUuid& iface, const QString& method, const QString& param, const QString& ns,
                           const QString& arrayItemName, ElementFlags flags);

    QList<const InterfaceInfo*> interfaces() const;
    QList<const InterfaceInfo*> interfacesOfUnit(const QString& unit) const;
    // The units in the order they first registered an interface.
    QStringList units() const;
    const InterfaceInfo* find(const QUuid& guid) const;
    const InterfaceInfo* find(const QString& name) const;

    // Forgets every registration. The run time's own teardown, and tests that load twice.
    void clear();

private:
    InterfaceInfo& mutableInterface(const QUuid& iface);
    MethodInfo& mutableMethod(const QUuid& iface, const QString& method);

    std::deque<std::unique_ptr<InterfaceInfo>> m_interfaces;
};

// Empties both registries, interfaces first, since they point into the type registry.
void clearRegistries();

} // namespace kestu::soap
