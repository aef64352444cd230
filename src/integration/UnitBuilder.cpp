/*
 * Collects the types of one contract unit and publishes them, with the unit's interfaces, in the
 * run time's shared registries. Properties and operations name their types as text, which is
 * resolved against the scalar names and the types declared so far, so types come before the
 * interfaces that use them. An interface is registered at once, while the types stay owned by the
 * builder until finish() moves them out. The name map, the element map and the pending item names
 * hold plain pointers to those same objects.
 */
#include "integration/UnitBuilder.h"

#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

#include <stdexcept>

namespace kestu::integration {

using soap::InvokableRegistry;
using soap::RemotableType;
using soap::RemotableTypeRegistry;
using soap::TypeKind;
using soap::TypeRef;

namespace {

std::invalid_argument invalid(const QString& unit, const QString& what) {
    return std::invalid_argument((unit + QStringLiteral(": ") + what).toStdString());
}

const QHash<QString, TypeKind>& scalarNames() {
    static const QHash<QString, TypeKind> names{
        {QStringLiteral("string"), TypeKind::String},     {QStringLiteral("int"), TypeKind::Integer},
        {QStringLiteral("smallint"), TypeKind::SmallInt}, {QStringLiteral("byte"), TypeKind::Byte},
        {QStringLiteral("boolean"), TypeKind::Boolean},   {QStringLiteral("variant"), TypeKind::Variant},
        {QStringLiteral("dateTime"), TypeKind::DateTime}, {QStringLiteral("decimal"), TypeKind::Decimal},
        {QStringLiteral("xml"), TypeKind::XmlDocument},
    };
    return names;
}

} // namespace

UnitBuilder::UnitBuilder(const QString& unit)
    : m_unit(unit) {}

UnitBuilder::~UnitBuilder() = default;

// Looks for interfaces, not types, so a unit that registered types but no interface still counts
// as unregistered.
bool UnitBuilder::isRegistered(const QString& unit) {
    return !InvokableRegistry::instance().interfacesOfUnit(unit).isEmpty();
}

// Picks a name not yet used in this unit. An element pair "Item" first takes Item2 for the type,
// as plainFirst is false, then Item for the element. A second pair with the same XML name gets
// Item3 and Item4.
QString UnitBuilder::freeName(const QString& xmlName, int firstNumber, bool plainFirst) const {
    if (plainFirst && !m_byName.contains(xmlName))
        return xmlName;
    for (int n = firstNumber;; ++n) {
        const QString candidate = xmlName + QString::number(n);
        if (!m_byName.contains(candidate))
            return candidate;
    }
}

RemotableType* UnitBuilder::declare(std::unique_ptr<RemotableType> type) {
    if (m_finished)
        throw invalid(m_unit, QStringLiteral("type declared after finish: ") + type->name);
    type->unit = m_unit;
    // The raw pointer stays valid when m_types grows, because only the owning pointers move and
    // not the type objects.
    RemotableType* raw = type.get();
    m_byName.insert(raw->name, raw);
    m_types.push_back(std::move(type));
    return raw;
}

RemotableType* UnitBuilder::addClass(const QString& xmlName, const QString& ns, bool elementPair) {
    auto cls = std::make_unique<RemotableType>();
    cls->kind = TypeKind::Class;
    cls->xmlName = xmlName;
    cls->ns = ns;
    cls->name = elementPair ? freeName(xmlName, 2, false) : freeName(xmlName, 2, true);
    // The type class is declared before the element's name is chosen, so freeName() already sees
    // its name as taken.
    RemotableType* typeClass = declare(std::move(cls));
    if (elementPair) {
        auto element = std::make_unique<RemotableType>();
        element->kind = TypeKind::Class;
        element->xmlName = xmlName;
        element->ns = ns;
        // The element class gets no properties of its own here; it refers to the type class, which
        // is the one returned and filled by callers.
        element->base = typeClass;
        element->name = freeName(xmlName, 2, true);
        m_elements.insert(typeClass, declare(std::move(element)));
    }
    return typeClass;
}

RemotableType* UnitBuilder::addEnumeration(const QString& xmlName, const QString& ns,
                                           const QStringList& values) {
    auto e = std::make_unique<RemotableType>();
    e->kind = TypeKind::Enumeration;
    e->xmlName = xmlName;
    e->ns = ns;
    e->values = values;
    e->name = freeName(xmlName, 2, true);
    return declare(std::move(e));
}

RemotableType* UnitBuilder::addArray(const QString& xmlName, const QString& ns, TypeRef item,
                                     bool elementPair) {
    auto a = std::make_unique<RemotableType>();
    a->kind = TypeKind::Array;
    a->xmlName = xmlName;
    a->ns = ns;
    a->itemType = item;
    a->name = elementPair ? freeName(xmlName, 2, false) : freeName(xmlName, 2, true);
    RemotableType* typeArray = declare(std::move(a));
    if (elementPair) {
        // Unlike a class pair, the element array is a full copy with the same item type and no
        // base. Later changes to the returned array do not reach it.
        auto element = std::make_unique<RemotableType>(*typeArray);
        element->name = freeName(xmlName, 2, true);
        m_elements.insert(typeArray, declare(std::move(element)));
    }
    return typeArray;
}

RemotableType* UnitBuilder::addStringType(const QString& xmlName, const QString& ns) {
    auto s = std::make_unique<RemotableType>();
    s->kind = TypeKind::StringType;
    s->xmlName = xmlName;
    s->ns = ns;
    s->name = freeName(xmlName, 2, true);
    return declare(std::move(s));
}

// Gives nullptr for a type declared without an element pair.
RemotableType* UnitBuilder::elementOf(const RemotableType* typeClass) const {
    return m_elements.value(typeClass, nullptr);
}

RemotableType* UnitBuilder::type(const QString& name) const {
    return m_byName.value(name, nullptr);
}

TypeKind UnitBuilder::scalarKind(const QString& name) {
    return scalarNames().value(name, TypeKind::None);
}

// Scalar names win over declared ones, so a declared type called "string" cannot be reached here.
// Declared types are found by their unique name, not their XML name: for a pair, "Item" gives the
// element and "Item2" the type.
TypeRef UnitBuilder::resolve(const QString& name) const {
    if (const TypeKind kind = scalarKind(name); kind != TypeKind::None)
        return TypeRef::scalar(kind);
    if (const RemotableType* t = type(name))
        return TypeRef::of(t);
    throw invalid(m_unit, QStringLiteral("unknown type ") + name);
}

void UnitBuilder::addTypes(const QString& ns, const QList<ClassDecl>& classes,
                           const QList<ArrayDecl>& arrays) {
    QList<RemotableType*> declared;
    for (const ClassDecl& c : classes)
        declared.append(addClass(QString::fromLatin1(c.xmlName), ns, c.elementPair));
    // Item types are resolved at once, so an array may hold any class of this call or an earlier
    // array, but not a later one.
    for (const ArrayDecl& a : arrays)
        addArray(QString::fromLatin1(a.xmlName), ns, resolve(QString::fromLatin1(a.itemType)), a.elementPair);
    // Properties wait until all classes and arrays exist, so classes can refer to each other, to
    // themselves or to arrays in any order.
    for (qsizetype i = 0; i < classes.size(); ++i) {
        for (const PropertyDecl& p : classes.at(i).properties)
            addProperty(declared.at(i), p);
    }
}

void UnitBuilder::addProperty(RemotableType* cls, const PropertyDecl& property) {
    soap::PropertyInfo p;
    p.name = QString::fromLatin1(property.name);
    p.type = resolve(QString::fromLatin1(property.type));
    p.flags = soap::ElementFlags::fromInt(property.marks.flags);
    p.storedTest = property.marks.stored;
    p.reference = property.marks.reference;
    p.itemName = property.itemName ? QString::fromLatin1(property.itemName) : QString();
    addProperty(cls, p);
}

void UnitBuilder::addProperty(RemotableType* cls, soap::PropertyInfo property) {
    // Only the class's own properties are compared; those of a base are not looked at.
    for (const soap::PropertyInfo& existing : cls->properties) {
        if (existing.name == property.name)
            throw invalid(m_unit, QStringLiteral("property declared twice: ") + cls->name + QLatin1Char('.') +
                                      property.name);
    }
    if (!property.itemName.isEmpty()) {
        // The stored copy keeps the item name, so it has to be taken before the clear. finish()
        // passes it to the registry once the types are there.
        m_itemNames.append({cls, property});
        property.itemName.clear();
    }
    cls->properties.append(property);
}

QUuid UnitBuilder::addInterface(const InterfaceDecl& decl, std::initializer_list<OperationDecl> operations) {
    return addInterface(decl, QList<OperationDecl>(operations));
}

QUuid UnitBuilder::addInterface(const InterfaceDecl& decl, const QList<OperationDecl>& operations) {
    return addResolvedInterface(decl, resolveOperations(operations));
}

QList<soap::MethodInfo> UnitBuilder::resolveOperations(const QList<OperationDecl>& operations) const {
    QList<soap::MethodInfo> methods;
    for (const OperationDecl& op : operations) {
        soap::MethodInfo m;
        m.name = QString::fromLatin1(op.name);
        for (const ArgDecl& a : op.args) {
            soap::ParamInfo p;
            p.name = QString::fromLatin1(a.name);
            p.type = resolve(QString::fromLatin1(a.type));
            p.mode = a.mode;
            m.params.append(p);
        }
        // An operation without a result type keeps the default-constructed result.
        if (op.result)
            m.result = resolve(QString::fromLatin1(op.result));
        methods.append(m);
    }
    return methods;
}

QUuid UnitBuilder::addResolvedInterface(const InterfaceDecl& decl, QList<soap::MethodInfo> methods) {
    // Duplicate operations and an invalid GUID are both rejected before the registry is touched,
    // so neither leaves a half-registered interface.
    QSet<QString> names;
    for (const soap::MethodInfo& m : methods) {
        if (names.contains(m.name))
            throw invalid(m_unit,
                          decl.name + QStringLiteral(" declares ") + m.name + QStringLiteral(" twice"));
        names.insert(m.name);
    }
    soap::InterfaceInfo info;
    info.unit = m_unit;
    info.name = decl.name;
    // Text that is not a GUID gives a null QUuid, which the test below turns into an exception.
    info.guid = QUuid::fromString(decl.guid);
    info.ns = decl.ns;
    info.encoding = decl.encoding;
    info.wideStrings = decl.wideStrings;
    info.binding = decl.binding;
    info.methods = std::move(methods);
    if (info.guid.isNull())
        throw invalid(m_unit, decl.name + QStringLiteral(" has no valid GUID"));

    InvokableRegistry& registry = InvokableRegistry::instance();
    registry.registerInterface(info);
    // Action and options are keyed by the interface's GUID. An empty action registers none, and
    // only the Document style adds invoke options.
    if (!decl.soapAction.isEmpty())
        registry.registerDefaultSoapAction(info.guid, decl.soapAction);
    if (decl.style == soap::Style::Document)
        registry.registerInvokeOptions(info.guid, soap::InvokeOption::Document | soap::InvokeOption::Literal);
    return info.guid;
}

// An element pair adds two to this count, one for the type class and one for the element class.
int UnitBuilder::classCount() const {
    int n = 0;
    for (const RemotableType* t : std::as_const(m_byName))
        n += t->kind == TypeKind::Class ? 1 : 0;
    return n;
}

int UnitBuilder::enumerationCount() const {
    int n = 0;
    for (const RemotableType* t : std::as_const(m_byName))
        n += t->kind == TypeKind::Enumeration ? 1 : 0;
    return n;
}

int UnitBuilder::arrayCount() const {
    int n = 0;
    for (const RemotableType* t : std::as_const(m_byName))
        n += t->kind == TypeKind::Array ? 1 : 0;
    return n;
}

void UnitBuilder::finish() {
    if (m_finished)
        throw invalid(m_unit, QStringLiteral("finished twice"));
    // Set before any registration, so if a registry call throws, the builder still counts as
    // finished and cannot be run again.
    m_finished = true;
    RemotableTypeRegistry& registry = RemotableTypeRegistry::instance();
    // Classes go first, whatever the order of declaration, and enumerations, arrays and string
    // types follow.
    for (auto& t : m_types) {
        if (t->kind == TypeKind::Class)
            registry.registerType(std::move(t));
    }
    for (auto& t : m_types) {
        // Pointers already handed over in the first pass are null and are skipped.
        if (t)
            registry.registerType(std::move(t));
    }
    m_types.clear();
    // Item names come last, so the class each one belongs to has already been passed to the
    // registry.
    for (const auto& [cls, property] : std::as_const(m_itemNames))
        registry.registerExternalPropertyName(cls, property.name, property.itemName);
}

} // namespace kestu::integration
