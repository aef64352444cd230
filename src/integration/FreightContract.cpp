#include "integration/FreightContract.h"

#include "integration/ContractNamespaces.h"
#include "integration/FreightVocabulary.h"
#include "integration/UnitBuilder.h"
#include "platform/soap/InvokableRegistry.h"

#include <QHash>

#include <stdexcept>

namespace kestu::integration {

using freight::Kind;
using freight::VocabularyType;
using soap::ElementFlag;
using soap::TypeKind;
using soap::TypeRef;

namespace {

class FreightUnit {
public:
    FreightUnit(const QString& unit, const ContractNamespaces& namespaces)
        : m_builder(unit)
        , m_namespaces(namespaces) {}

    UnitBuilder& builder() { return m_builder; }

    // A scalar or the vocabulary type of that name, declared on first reach.
    TypeRef reach(const QString& name) {
        if (const TypeKind kind = UnitBuilder::scalarKind(name); kind != TypeKind::None)
            return TypeRef::scalar(kind);
        const VocabularyType* t = freight::findType(name);
        if (!t)
            throw std::invalid_argument(
                (m_builder.unit() + QStringLiteral(": unknown type ") + name).toStdString());
        return reach(t);
    }

    QString namespaceOf(const VocabularyType* t) const { return freight::namespaceOf(t->path, m_namespaces); }

private:
    TypeRef reach(const VocabularyType* t) {
        if (soap::RemotableType* known = m_declared.value(t))
            return TypeRef::of(known);
        const QString ns = namespaceOf(t);
        switch (t->kind) {
        case Kind::Complex: {
            soap::RemotableType* cls = m_builder.addClass(t->name, ns, true);
            m_declared.insert(t, cls);
            if (t->envelope)
                addEnvelopeFields(cls, t);
            return TypeRef::of(cls);
        }
        case Kind::Enumeration: {
            soap::RemotableType* e = m_builder.addEnumeration(t->name, ns, t->values);
            m_declared.insert(t, e);
            return TypeRef::of(e);
        }
        case Kind::Array: {
            soap::RemotableType* a = m_builder.addArray(t->name, ns, TypeRef());
            m_declared.insert(t, a);
            a->itemType = UnitBuilder::scalarKind(t->item) != TypeKind::None
                              ? reach(t->item)
                              : reach(t->path + QLatin1Char(':') + t->item);
            return TypeRef::of(a);
        }
        }
        return TypeRef();
    }

    void add(soap::RemotableType* cls, const char* name, TypeRef type, soap::ElementFlags flags) {
        soap::PropertyInfo p;
        p.name = QString::fromLatin1(name);
        p.type = type;
        p.flags = flags;
        // Document-style data classes write a property only after it was assigned.
        p.storedTest = true;
        m_builder.addProperty(cls, p);
    }

    void addEnvelopeFields(soap::RemotableType* cls, const VocabularyType* t) {
        const TypeRef carried = reach(t->item);
        const soap::ElementFlags optional = ElementFlag::Optional;
        const soap::ElementFlags optionalNillable = ElementFlag::Optional | ElementFlag::Nillable;
        if (t->name.startsWith(QLatin1String("PaginacaoOf"))) {
            add(cls, "Itens", carried, optionalNillable);
            add(cls, "NumeroTotalDeRegistro", TypeRef::scalar(TypeKind::Integer), optional);
            return;
        }
        // A carried scalar or enumeration is a value that cannot be nil; objects and arrays can.
        const bool value = carried.type == nullptr || carried.kind == TypeKind::Enumeration;
        add(cls, "CodigoMensagem", TypeRef::scalar(TypeKind::Integer), optional);
        add(cls, "DataRetorno", TypeRef::scalar(TypeKind::String), optionalNillable);
        add(cls, "Mensagem", TypeRef::scalar(TypeKind::String), optionalNillable);
        add(cls, "Objeto", carried, value ? optional : optionalNillable);
        add(cls, "Status", TypeRef::scalar(TypeKind::Boolean), optional);
    }

    UnitBuilder m_builder;
    const ContractNamespaces& m_namespaces;
    QHash<const VocabularyType*, soap::RemotableType*> m_declared;
};

} // namespace

void registerFreightContract(const FreightContractDecl& contract) {
    const QString unit = QString::fromLatin1(contract.unit);
    if (UnitBuilder::isRegistered(unit))
        return;
    const ContractNamespaces& namespaces = contractNamespaces();
    FreightUnit freightUnit(unit, namespaces);

    QList<soap::MethodInfo> methods;
    for (const OperationDecl& op : contract.operations) {
        soap::MethodInfo m;
        m.name = QString::fromLatin1(op.name);
        m.result = freightUnit.reach(QString::fromLatin1(op.result));
        for (const ArgDecl& a : op.args) {
            soap::ParamInfo p;
            p.name = QString::fromLatin1(a.name);
            p.type = freightUnit.reach(QString::fromLatin1(a.type));
            p.mode = a.mode;
            p.arrayItemName = a.itemName ? QString::fromLatin1(a.itemName) : QString();
            m.params.append(p);
        }
        methods.append(m);
    }

    const QString interfaceName = QString::fromLatin1(contract.interfaceName);
    InterfaceDecl decl{interfaceName,
                       QString::fromLatin1(contract.guid),
                       namespaces.platformService,
                       QStringLiteral("utf-8"),
                       namespaces.platformService + interfaceName + QStringLiteral("/%operationName%"),
                       soap::Style::Document,
                       false};
    const QUuid guid = freightUnit.builder().addResolvedInterface(decl, methods);

    auto& registry = soap::InvokableRegistry::instance();
    const soap::ElementFlags resultFlags = ElementFlag::Optional | ElementFlag::Nillable;
    for (const soap::MethodInfo& m : std::as_const(methods))
        registry.registerMethodInfo(guid, m.name, m.name + QStringLiteral("Result"), resultFlags);
    const QString envelopeNs = freight::namespaceOf(QString::fromLatin1(freight::EnvelopePath), namespaces);
    for (const soap::MethodInfo& m : std::as_const(methods)) {
        registry.registerParamInfo(guid, m.name, soap::InvokableRegistry::ResultParam, envelopeNs, QString(),
                                   resultFlags);
        for (const soap::ParamInfo& p : m.params) {
            switch (p.type.kind) {
            case TypeKind::Class:
            case TypeKind::Array:
                registry.registerParamInfo(guid, m.name, p.name, p.type.type->ns, p.arrayItemName,
                                           ElementFlag::Nillable);
                break;
            case TypeKind::String:
                registry.registerParamInfo(guid, m.name, p.name, QString(), QString(), ElementFlag::Nillable);
                break;
            case TypeKind::Enumeration:
                registry.registerParamInfo(guid, m.name, p.name, QString(), QString(), {});
                break;
            default:
                break; // integers, Booleans, date-times and decimals keep the default
            }
        }
    }
    freightUnit.builder().finish();
}

} // namespace kestu::integration
