/*
 * Registers one service contract: the types of its operations, its interface, the SOAP details of
 * results and arguments, and then enough further types to meet the stated counts.
 * registerFreightContract drives this through a FreightUnit, which lives for one call and
 * remembers which types it has declared and how many of each kind. Names from the operation table
 * go through reach, which follows envelopes and arrays to the types they carry. The operations'
 * types come first because the interface needs them resolved; fill comes later because it tops up
 * what they left open.
 */
#include "integration/FreightContract.h"

#include "integration/ContractNamespaces.h"
#include "integration/FreightVocabulary.h"
#include "integration/UnitBuilder.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

#include <QHash>

#include <stdexcept>

namespace kestu::integration {

using freight::Kind;
using freight::VocabularyType;
using soap::ElementFlag;
using soap::TypeKind;
using soap::TypeRef;

namespace {

// m_declared and m_counts change together in the private reach, so a type used by several
// operations is declared and counted once per unit.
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

    // Declares further vocabulary types, in the vocabulary's order, until the unit has the
    // counts its service description states: first types no unit registered yet, then the
    // others. Envelopes are left out (they come with the operations that answer in them); an
    // array is taken only when its item type is declared or still fits.
    void fill(const DeclaredTypeCounts& counts) {
        // A complex type makes two data classes, hence the halving: 40 classes mean 20 complex
        // types. The three places must follow the numeric values of Kind, because m_counts is
        // indexed with int(kind).
        const int wanted[3] = {counts.dataClasses / 2, counts.enumerations, counts.arrays};
        const auto tooMany = [&] {
            return m_counts[0] > wanted[0] || m_counts[1] > wanted[1] || m_counts[2] > wanted[2];
        };
        // An odd class count is refused here because the division would hide it: 41 / 2 also gives
        // 20.
        if (counts.dataClasses % 2 != 0 || tooMany())
            throw invalid(QStringLiteral("its operations reach more types than its description declares"));
        const auto& registry = soap::RemotableTypeRegistry::instance();
        for (const bool unregisteredOnly : {true, false}) {
            // Arrays go first because reaching one may also declare its item type, which uses up a
            // place for an enumeration or complex type. Were those kinds filled first, arrays with
            // undeclared items would be passed over.
            for (const Kind kind : {Kind::Array, Kind::Enumeration, Kind::Complex}) {
                for (const VocabularyType& t : freight::vocabulary()) {
                    // Tested before each type and not once per kind, since a single reach can
                    // raise several counts.
                    if (m_counts[int(kind)] == wanted[int(kind)])
                        break;
                    if (t.kind != kind || t.envelope || m_declared.contains(&t))
                        continue;
                    if (unregisteredOnly && !registry.findByXmlName(t.name, namespaceOf(&t)).isEmpty())
                        continue;
                    if (kind == Kind::Array) {
                        const VocabularyType* item = itemOf(t);
                        // With a place left for arrays but none for complex types, an array of an
                        // undeclared complex type is skipped, while one whose item is already
                        // declared still fits.
                        if (item && !m_declared.contains(item) &&
                            m_counts[int(item->kind)] == wanted[int(item->kind)])
                            continue;
                    }
                    reach(&t);
                }
            }
        }
        // The vocabulary can run out before the counts are met, or an array of arrays can take one
        // place too many; both end here.
        if (m_counts[0] != wanted[0] || m_counts[1] != wanted[1] || m_counts[2] != wanted[2] || tooMany())
            throw invalid(QStringLiteral("the vocabulary does not fill the counts of its description"));
    }

private:
    std::invalid_argument invalid(const QString& what) const {
        return std::invalid_argument((m_builder.unit() + QStringLiteral(": ") + what).toStdString());
    }

    // An array's item type in the vocabulary, or nullptr for a scalar item.
    static const VocabularyType* itemOf(const VocabularyType& array) {
        if (UnitBuilder::scalarKind(array.item) != TypeKind::None)
            return nullptr;
        // The item is looked up in the array's own path, so a plain name is enough even if other
        // paths have the same name. An envelope's item is looked up as written and needs its path
        // in that case.
        return freight::findType(array.path + QLatin1Char(':') + array.item);
    }

    // Declares a type on the first call and returns the same declaration afterwards. For an
    // envelope carrying a page envelope that carries an array of a complex type, one call follows
    // the whole chain and counts three complex types, which are six data classes, and one array.
    TypeRef reach(const VocabularyType* t) {
        if (soap::RemotableType* known = m_declared.value(t))
            return TypeRef::of(known);
        const QString ns = namespaceOf(t);
        ++m_counts[int(t->kind)];
        switch (t->kind) {
        case Kind::Complex: {
            soap::RemotableType* cls = m_builder.addClass(t->name, ns, true);
            // Recorded before the fields are added, so a chain that leads back to this type finds
            // it in m_declared and does not recurse without end.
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
            // The item type stays open until the array is recorded, for the same reason. The array
            // is therefore added to the builder before an item type that it brings along.
            soap::RemotableType* a = m_builder.addArray(t->name, ns, TypeRef());
            m_declared.insert(t, a);
            const VocabularyType* item = itemOf(*t);
            a->itemType = item ? reach(item) : TypeRef::scalar(UnitBuilder::scalarKind(t->item));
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
        // The name prefix picks the layout: these page envelopes get two fields, any other
        // envelope gets the five below.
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
    int m_counts[3] = {}; // declared complex types, enumerations and arrays, by Kind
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
        // The result is resolved before the arguments, which fixes the order in which a unit's
        // types are first declared. An operation in a freight table has to name a result type.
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
        // Results get the envelopes' namespace whatever type the operation answers with, whereas
        // class and array arguments below use the namespace of their own type.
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
    // Starts from what the operations have declared: with 20 complex types wanted and 12 reached,
    // it adds 8. It has to run before finish().
    freightUnit.fill(contract.counts);
    freightUnit.builder().finish();
}

} // namespace kestu::integration
