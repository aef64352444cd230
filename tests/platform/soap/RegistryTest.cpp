/*
 * Checks that the registries for interfaces and types take a description in, let later calls
 * complete it, and refuse calls that refer to nothing they hold. An interface is declared first;
 * the steps after it find it by GUID, then by method and parameter name, so the declaration has to
 * come before them. A type is addressed by the pointer its registration returned, not by equal
 * content. Refusals show as std::invalid_argument. Each test builds its own registry, so nothing
 * registered in one carries over to the next.
 */
#include "SoapFixture.h"

#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

#include <gtest/gtest.h>

using namespace kestu::soap;
using namespace kestu::soap::test;

namespace {

// The key that ties the declaration to the later steps, which pass this GUID rather than the
// interface's name.
const QUuid Guid = QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));

InterfaceInfo declaredInterface() {
    InterfaceInfo info;
    info.unit = QStringLiteral("U1");
    info.name = QStringLiteral("IOrders");
    info.guid = Guid;
    info.ns = QStringLiteral("urn:orders");
    MethodInfo fetch;
    fetch.name = QStringLiteral("Fetch");
    // The parameter comes with a namespace already filled in, so that the first test can see it
    // gone after registration.
    fetch.params = {ParamInfo{QStringLiteral("id"), TypeRef::scalar(TypeKind::String), PassingMode::Value,
                              true, QStringLiteral("urn:smuggled"), QString(), ElementFlag::Nillable}};
    fetch.result = TypeRef::scalar(TypeKind::Integer);
    // No result type is set here, and the refusal test depends on that when it registers
    // information for the result of Log.
    MethodInfo log;
    log.name = QStringLiteral("Log");
    info.methods = {fetch, log};
    return info;
}

} // namespace

TEST(InvokableRegistry, StepsFillTheInterfaceOneRegistrationAtATime) {
    InvokableRegistry registry;
    // This pointer is kept and read again after the later steps, so they must change the held
    // description in place; a replaced copy would leave the checks below looking at old data.
    const InterfaceInfo* info = registry.registerInterface(declaredInterface());
    // A declaration cannot bring along what only the later steps state.
    EXPECT_FALSE(info->method(QStringLiteral("Fetch"))->param(QStringLiteral("id"))->hasInfo);
    EXPECT_TRUE(info->method(QStringLiteral("Fetch"))->param(QStringLiteral("id"))->ns.isEmpty());
    // Before any step states otherwise, the style is Rpc and the action is empty.
    EXPECT_EQ(info->style(), Style::Rpc);
    EXPECT_EQ(info->soapAction(QStringLiteral("Fetch")), QString());

    // The placeholder is filled in per method when the action is asked for: for Fetch it gives
    // "urn:orders#Fetch".
    registry.registerDefaultSoapAction(Guid, QStringLiteral("urn:orders#%operationName%"));
    registry.registerInvokeOptions(Guid, InvokeOption::Document);
    registry.registerMethodInfo(Guid, QStringLiteral("Fetch"), QStringLiteral("FetchResult"),
                                ElementFlag::Optional | ElementFlag::Nillable);
    // ResultParam stands in for a parameter name and directs the information to the method's
    // result, so the namespace arrives in resultNs and not in a parameter.
    registry.registerParamInfo(Guid, QStringLiteral("Fetch"), InvokableRegistry::ResultParam,
                               QStringLiteral("urn:r"), QString(),
                               ElementFlag::Optional | ElementFlag::Nillable);
    registry.registerParamInfo(Guid, QStringLiteral("Fetch"), QStringLiteral("id"), QString(), QString(),
                               ElementFlag::Nillable);

    EXPECT_EQ(info->soapAction(QStringLiteral("Fetch")), QStringLiteral("urn:orders#Fetch"));
    EXPECT_EQ(info->style(), Style::Document);
    const MethodInfo* fetch = info->method(QStringLiteral("Fetch"));
    EXPECT_EQ(fetch->returnName, QStringLiteral("FetchResult"));
    // Optional is 1 and Nillable is 4, so both together make 5, while the parameter below has
    // Nillable alone and stays at 4.
    EXPECT_EQ(fetch->resultFlags.toInt(), 5);
    EXPECT_EQ(fetch->resultNs, QStringLiteral("urn:r"));
    EXPECT_EQ(fetch->param(QStringLiteral("id"))->flags.toInt(), 4);
    EXPECT_EQ(registry.units(), QStringList{QStringLiteral("U1")});
}

TEST(InvokableRegistry, RefusesRegistrationsThatNameNothingDeclared) {
    InvokableRegistry registry;
    registry.registerInterface(declaredInterface());
    // A freshly generated GUID, so it matches no interface in the registry.
    const QUuid unknown = QUuid::createUuid();
    EXPECT_THROW(registry.registerInterface(declaredInterface()), std::invalid_argument) << "same GUID twice";
    EXPECT_THROW(registry.registerDefaultSoapAction(unknown, QStringLiteral("x")), std::invalid_argument);
    EXPECT_THROW(registry.registerMethodInfo(Guid, QStringLiteral("Nope"), QStringLiteral("r"), {}),
                 std::invalid_argument);
    EXPECT_THROW(
        registry.registerParamInfo(Guid, QStringLiteral("Fetch"), QStringLiteral("nope"), {}, {}, {}),
        std::invalid_argument);
    EXPECT_THROW(
        registry.registerParamInfo(Guid, QStringLiteral("Log"), InvokableRegistry::ResultParam, {}, {}, {}),
        std::invalid_argument)
        << "Log returns nothing";
    // Only the GUID differs from the interface already held, so this refusal is about the null
    // GUID and not about a duplicate.
    InterfaceInfo anonymous = declaredInterface();
    anonymous.guid = QUuid();
    EXPECT_THROW(registry.registerInterface(anonymous), std::invalid_argument);
}

TEST(RemotableTypeRegistry, ExternalItemNamesApplyOnlyToArrayProperties) {
    RemotableTypeRegistry registry;
    Types types;
    // Hands the registry a copy of its own, which leaves the fixture's description a separate
    // object with the same content; the identity check further down needs that difference.
    auto take = [](const RemotableType* t) {
        return std::make_unique<RemotableType>(*t);
    };
    const RemotableType* customer = registry.registerType(take(types.customer));
    const RemotableType* order = registry.registerType(take(types.order));
    registry.registerExternalPropertyName(order, QStringLiteral("Parties"), QStringLiteral("Party"));
    for (const PropertyInfo& p : order->properties) {
        if (p.name == QLatin1String("Parties")) {
            EXPECT_EQ(p.itemName, QStringLiteral("Party"));
        }
    }
    // Number is refused because it is not an array, Nope because the type has no such property.
    EXPECT_THROW(registry.registerExternalPropertyName(order, QStringLiteral("Number"), QStringLiteral("x")),
                 std::invalid_argument);
    EXPECT_THROW(registry.registerExternalPropertyName(order, QStringLiteral("Nope"), QStringLiteral("x")),
                 std::invalid_argument);
    EXPECT_THROW(
        registry.registerExternalPropertyName(types.order, QStringLiteral("Parties"), QStringLiteral("x")),
        std::invalid_argument)
        << "a description the registry does not hold";

    // The XML name alone finds the type; asking for OrderNs as well rules it out, so a namespace
    // narrows the search.
    EXPECT_EQ(registry.findByXmlName(QStringLiteral("Customer")).size(), 1);
    EXPECT_TRUE(registry.findByXmlName(QStringLiteral("Customer"), OrderNs).isEmpty());
    EXPECT_EQ(registry.find(QStringLiteral("test"), QStringLiteral("Customer")), customer);
    // Compares pointers, in the order in which the types were registered.
    EXPECT_EQ(registry.types(), (QList<const RemotableType*>{customer, order}));
}
