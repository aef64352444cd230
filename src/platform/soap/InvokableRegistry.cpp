/*
 * Keeps the contract interfaces in registration order and fills each one in over several calls.
 * registerInterface puts down the declaration; the other registration steps find it again by GUID
 * and write into it through mutableInterface and mutableMethod, so they throw
 * std::invalid_argument until it is there. Readers get const pointers into the same storage, which
 * show what later steps add. Lookups walk the lists from the front and take the first match; on a
 * miss a reader gets null, while a registration step throws.
 */
#include "platform/soap/InvokableRegistry.h"

#include "platform/soap/RemotableTypeRegistry.h"

#include <stdexcept>

namespace kestu::soap {

namespace {

std::invalid_argument invalid(const QString& what) {
    return std::invalid_argument(what.toStdString());
}

} // namespace

const ParamInfo* MethodInfo::param(const QString& paramName) const {
    for (const ParamInfo& p : params) {
        if (p.name == paramName)
            return &p;
    }
    return nullptr;
}

// For an operation GetPrice without a registered name this gives GetPriceResult in document style
// and return in rpc style. A registered but empty name counts as none.
QString MethodInfo::resultElementName(Style style) const {
    if (hasInfo && !returnName.isEmpty())
        return returnName;
    return style == Style::Document ? name + QStringLiteral("Result") : QStringLiteral("return");
}

QString InterfaceInfo::soapAction(const QString& operation) const {
    if (!hasDefaultSoapAction)
        return QString();
    // replace() works in place, so it gets a copy and the pattern stays intact for the next
    // operation. The pattern urn:shop#%operationName% with GetPrice gives urn:shop#GetPrice;
    // without the placeholder every operation gets the same action.
    QString action = soapActionPattern;
    return action.replace(QStringLiteral("%operationName%"), operation);
}

const MethodInfo* InterfaceInfo::method(const QString& methodName) const {
    for (const MethodInfo& m : methods) {
        if (m.name == methodName)
            return &m;
    }
    return nullptr;
}

// Built on the first call, so a module that registers during library load finds it ready whatever
// order static objects are set up in.
InvokableRegistry& InvokableRegistry::instance() {
    static InvokableRegistry registry;
    return registry;
}

const InterfaceInfo* InvokableRegistry::registerInterface(InterfaceInfo info) {
    if (info.guid.isNull() || info.name.isEmpty())
        throw invalid(QStringLiteral("interface without name or GUID: ") + info.name);
    // The later steps address an interface by GUID alone, so a second one with the same GUID could
    // never be reached by them. Names may repeat; find() by name then returns the earlier one.
    if (find(info.guid))
        throw invalid(QStringLiteral("interface registered twice: ") + info.name);
    // The later steps set these; a declaration cannot bring them along.
    info.hasDefaultSoapAction = false;
    info.soapActionPattern.clear();
    info.options = {};
    for (MethodInfo& m : info.methods) {
        m.hasInfo = m.hasResultInfo = false;
        m.returnName.clear();
        m.resultFlags = {};
        m.resultNs.clear();
        m.resultItemName.clear();
        for (ParamInfo& p : m.params) {
            p.hasInfo = false;
            p.ns.clear();
            p.arrayItemName.clear();
            p.flags = {};
        }
    }
    // Each interface has its own heap allocation, so the returned pointer stays good while others
    // are added.
    m_interfaces.push_back(std::make_unique<InterfaceInfo>(std::move(info)));
    return m_interfaces.back().get();
}

InterfaceInfo& InvokableRegistry::mutableInterface(const QUuid& iface) {
    for (const auto& i : m_interfaces) {
        if (i->guid == iface)
            return *i;
    }
    throw invalid(QStringLiteral("unregistered interface ") + iface.toString());
}

MethodInfo& InvokableRegistry::mutableMethod(const QUuid& iface, const QString& method) {
    InterfaceInfo& i = mutableInterface(iface);
    for (MethodInfo& m : i.methods) {
        if (m.name == method)
            return m;
    }
    throw invalid(i.name + QStringLiteral(" has no operation ") + method);
}

void InvokableRegistry::registerDefaultSoapAction(const QUuid& iface, const QString& pattern) {
    InterfaceInfo& i = mutableInterface(iface);
    i.hasDefaultSoapAction = true;
    i.soapActionPattern = pattern;
}

void InvokableRegistry::registerInvokeOptions(const QUuid& iface, InvokeOptions options) {
    // Replaces the whole set instead of adding to it. Whether Document is in it decides style(),
    // and with it the default name of result elements.
    mutableInterface(iface).options = options;
}

void InvokableRegistry::registerMethodInfo(const QUuid& iface, const QString& method,
                                           const QString& returnName, ElementFlags resultFlags) {
    MethodInfo& m = mutableMethod(iface, method);
    m.hasInfo = true;
    m.returnName = returnName;
    m.resultFlags = resultFlags;
}

void InvokableRegistry::registerParamInfo(const QUuid& iface, const QString& method, const QString& param,
                                          const QString& ns, const QString& arrayItemName,
                                          ElementFlags flags) {
    MethodInfo& m = mutableMethod(iface, method);
    // Tested before the arguments, so this name means the result even if an argument bears it too.
    if (param == ResultParam) {
        if (!m.hasResult())
            throw invalid(method + QStringLiteral(" has no result to describe"));
        // The flags are compared below but not stored, and the comparison takes place only if
        // registerMethodInfo has already run for this operation.
        m.hasResultInfo = true;
        m.resultNs = ns;
        m.resultItemName = arrayItemName;
        // The result's flags belong to the method information; a differing value here
        // would leave two answers to one question.
        if (m.hasInfo && m.resultFlags != flags)
            throw invalid(method + QStringLiteral(": result flags differ from the method information"));
        return;
    }
    for (ParamInfo& p : m.params) {
        if (p.name == param) {
            p.hasInfo = true;
            p.ns = ns;
            p.arrayItemName = arrayItemName;
            p.flags = flags;
            return;
        }
    }
    throw invalid(method + QStringLiteral(" has no argument ") + param);
}

QList<const InterfaceInfo*> InvokableRegistry::interfaces() const {
    QList<const InterfaceInfo*> all;
    for (const auto& i : m_interfaces)
        all.append(i.get());
    return all;
}

QList<const InterfaceInfo*> InvokableRegistry::interfacesOfUnit(const QString& unit) const {
    QList<const InterfaceInfo*> found;
    for (const auto& i : m_interfaces) {
        if (i->unit == unit)
            found.append(i.get());
    }
    return found;
}

QStringList InvokableRegistry::units() const {
    QStringList names;
    for (const auto& i : m_interfaces) {
        if (!names.contains(i->unit))
            names.append(i->unit);
    }
    return names;
}

const InterfaceInfo* InvokableRegistry::find(const QUuid& guid) const {
    for (const auto& i : m_interfaces) {
        if (i->guid == guid)
            return i.get();
    }
    return nullptr;
}

const InterfaceInfo* InvokableRegistry::find(const QString& name) const {
    for (const auto& i : m_interfaces) {
        if (i->name == name)
            return i.get();
    }
    return nullptr;
}

// Destroys the interfaces, so pointers handed out earlier must not be used afterwards.
void InvokableRegistry::clear() {
    m_interfaces.clear();
}

void clearRegistries() {
    InvokableRegistry::instance().clear();
    RemotableTypeRegistry::instance().clear();
}

} // namespace kestu::soap
