// Freight-payment card service: one document-style operation that takes a request of
// context and key/value fields and answers with key/value fields.

#include "integration/ContractNamespaces.h"
#include "integration/ContractUnits.h"
#include "integration/UnitBuilder.h"
#include "platform/soap/InvokableRegistry.h"

namespace kestu::integration {

namespace {

// Optional and unqualified: the provider's schema leaves its local elements unqualified.
constexpr Marks OptionalUnqualified{9, true};
// A repeated field element in place of a wrapper: optional, unbounded, nillable, unqualified.
constexpr Marks RepeatedFields{15, true};

} // namespace

void registerWS_PamCard() {
    const QString unit = QStringLiteral("WS_PamCard");
    if (UnitBuilder::isRegistered(unit))
        return;
    UnitBuilder b(unit);
    const QString ns = contractNamespaces().freightPayment;
    b.addTypes(
        ns,
        {
            {"requestTO",
             {{"context", "string", OptionalUnqualified},
              {"fields", "responseTO", RepeatedFields, "fields"}}},
            {"fieldTO", {{"key", "string", OptionalUnqualified}, {"value", "string", OptionalUnqualified}}},
        },
        {{"responseTO", "fieldTO"}});

    const QUuid guid = b.addInterface({QStringLiteral("WSTransacional"),
                                       QStringLiteral("{A6A849BF-5D18-B19D-674A-39B261FB9539}"), ns,
                                       QString(), QString(), soap::Style::Document, false},
                                      {
                                          {"execute", {{"arg0", "requestTO"}}, "responseTO"},
                                      });
    auto& registry = soap::InvokableRegistry::instance();
    const soap::ElementFlags resultFlags = soap::ElementFlag::Optional | soap::ElementFlag::Unqualified;
    registry.registerMethodInfo(guid, QStringLiteral("execute"), QStringLiteral("return"), resultFlags);
    registry.registerParamInfo(guid, QStringLiteral("execute"), soap::InvokableRegistry::ResultParam,
                               QString(), QStringLiteral("fields"), resultFlags);
    registry.registerParamInfo(guid, QStringLiteral("execute"), QStringLiteral("arg0"), QString(), QString(),
                               soap::ElementFlag::Unqualified);
    b.finish();
}

} // namespace kestu::integration
