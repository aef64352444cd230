/*
 * Reports on the SOAP contracts found in the two registries, as text or JSON, and produces XML
 * from them: samples of registered types, a request filled from JSON arguments, service
 * descriptions and schemas. Nothing is registered here, so the contracts must be in the registries
 * before a call. Samples come from walking a type's properties recursively and assigning fixed
 * values; requests come from a matching recursive walk over JSON that throws on the first value
 * that does not fit. The entry points return an exit code: 0 for success, 1 when files could not
 * be written, 2 when a name or the arguments are not accepted, with the reason in err.
 */
#include "ContractsReport.h"

#include "integration/FieldMap.h"
#include "integration/FreightVocabulary.h"
#include "integration/ShownText.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/OperationRequest.h"
#include "platform/soap/RemotableObject.h"
#include "platform/soap/RemotableTypeRegistry.h"
#include "platform/soap/ServiceDescription.h"
#include "platform/soap/XSDateTime.h"
#include "platform/soap/XSDecimal.h"
#include "platform/soap/XmlWriter.h"
#include "platform/system/AtomicFile.h"
#include "platform/xml/XmlStreamWriter.h"
#include "platform/xml/XmlText.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace kestu::tools {

using soap::InterfaceInfo;
using soap::InvokableRegistry;
using soap::MethodInfo;
using soap::ParamInfo;
using soap::RemotableType;
using soap::RemotableTypeRegistry;
using soap::TypeKind;

namespace {

// The words are those of a parameter declaration, so passing by value reads "const". The switch
// has no default; a mode outside the three enumerators falls through to the null string at the
// end.
QString modeName(soap::PassingMode mode) {
    switch (mode) {
    case soap::PassingMode::Value:
        return QStringLiteral("const");
    case soap::PassingMode::Var:
        return QStringLiteral("var");
    case soap::PassingMode::Out:
        return QStringLiteral("out");
    }
    return QString();
}

// Anything that is not Document is reported as "rpc", so a further style added to the enumeration
// would also read as "rpc" until it gets a case here.
QString styleName(soap::Style style) {
    return style == soap::Style::Document ? QStringLiteral("document") : QStringLiteral("rpc");
}

// One unit's registered types sorted by kind. The pointers are borrowed from the registry and
// nothing here deletes them.
struct UnitTypes {
    QList<const RemotableType*> classes;
    QList<const RemotableType*> enumerations;
    QList<const RemotableType*> arrays;
    QList<const RemotableType*> stringTypes;
};

// Splits the unit's types into the four lists in one pass; within a list they keep the order in
// which the registry returns them.
UnitTypes typesOf(const QString& unit) {
    UnitTypes types;
    for (const RemotableType* t : RemotableTypeRegistry::instance().typesOfUnit(unit)) {
        switch (t->kind) {
        case TypeKind::Class:
            types.classes.append(t);
            break;
        case TypeKind::Enumeration:
            types.enumerations.append(t);
            break;
        case TypeKind::Array:
            types.arrays.append(t);
            break;
        // Every kind other than class, enumeration and array ends here, so a newly introduced kind
        // would be listed among the string types.
        default:
            types.stringTypes.append(t);
            break;
        }
    }
    return types;
}

// ---- JSON

QJsonObject paramJson(const ParamInfo& p) {
    QJsonObject o{{QStringLiteral("name"), p.name},
                  {QStringLiteral("type"), p.type.displayName()},
                  {QStringLiteral("mode"), modeName(p.mode)}};
    // The three keys are absent, not empty, when the parameter has no registered info. A reader
    // can so tell "nothing registered" from "registered with an empty namespace".
    if (p.hasInfo) {
        o.insert(QStringLiteral("namespace"), p.ns);
        o.insert(QStringLiteral("arrayItemName"), p.arrayItemName);
        o.insert(QStringLiteral("flags"), int(p.flags.toInt()));
    }
    return o;
}

QJsonObject methodJson(const MethodInfo& m) {
    QJsonArray params;
    for (const ParamInfo& p : m.params)
        params.append(paramJson(p));
    // The "result" key is added below in both branches: an object for an operation that returns
    // something, an explicit null for one that does not.
    QJsonObject o{{QStringLiteral("name"), m.name}, {QStringLiteral("arguments"), params}};
    if (m.hasResult()) {
        QJsonObject result{{QStringLiteral("type"), m.result.displayName()}};
        // Two separate flags guard the result's details: hasInfo covers the return name and flags,
        // hasResultInfo the namespace and item name. Either can be set without the other, so the
        // object may hold any combination of the two pairs.
        if (m.hasInfo) {
            result.insert(QStringLiteral("returnName"), m.returnName);
            result.insert(QStringLiteral("flags"), int(m.resultFlags.toInt()));
        }
        if (m.hasResultInfo) {
            result.insert(QStringLiteral("namespace"), m.resultNs);
            result.insert(QStringLiteral("arrayItemName"), m.resultItemName);
        }
        o.insert(QStringLiteral("result"), result);
    } else {
        o.insert(QStringLiteral("result"), QJsonValue::Null);
    }
    return o;
}

QJsonObject interfaceJson(const InterfaceInfo& i) {
    QJsonArray methods;
    for (const MethodInfo& m : i.methods)
        methods.append(methodJson(m));
    // An empty encoding and a missing default SOAP action become null, so that the keys are always
    // there. Each conditional wraps both branches in QJsonValue because they would otherwise have
    // different types.
    return QJsonObject{
        {QStringLiteral("name"), i.name},
        {QStringLiteral("guid"), i.guid.toString(QUuid::WithBraces).toUpper()},
        {QStringLiteral("namespace"), i.ns},
        {QStringLiteral("encoding"),
         i.encoding.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(i.encoding)},
        {QStringLiteral("style"), styleName(i.style())},
        {QStringLiteral("wideStrings"), i.wideStrings},
        {QStringLiteral("soapAction"),
         i.hasDefaultSoapAction ? QJsonValue(i.soapActionPattern) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("operations"), methods},
    };
}

// The name, XML name and namespace are common to all kinds; the rest depends on the kind. A string
// type matches none of the branches and keeps just those three keys.
QJsonObject typeJson(const RemotableType* t) {
    QJsonObject o{{QStringLiteral("name"), t->name},
                  {QStringLiteral("xmlName"), t->xmlName},
                  {QStringLiteral("namespace"), t->ns}};
    if (t->kind == TypeKind::Class) {
        if (t->base)
            o.insert(QStringLiteral("base"), t->base->name);
        QJsonArray properties;
        for (const soap::PropertyInfo& p : t->properties) {
            QJsonObject po{{QStringLiteral("name"), p.name},
                           {QStringLiteral("type"), p.type.displayName()},
                           {QStringLiteral("flags"), int(p.flags.toInt())},
                           {QStringLiteral("stored"), p.storedTest}};
            // Item name and reference are written only when set, which keeps ordinary properties
            // short; a missing "reference" key therefore means false.
            if (!p.itemName.isEmpty())
                po.insert(QStringLiteral("itemName"), p.itemName);
            if (p.reference)
                po.insert(QStringLiteral("reference"), true);
            properties.append(po);
        }
        o.insert(QStringLiteral("properties"), properties);
    } else if (t->kind == TypeKind::Enumeration) {
        o.insert(QStringLiteral("values"), QJsonArray::fromStringList(t->values));
    } else if (t->kind == TypeKind::Array) {
        o.insert(QStringLiteral("itemType"), t->itemType.displayName());
    }
    return o;
}

QJsonArray typesJson(const QList<const RemotableType*>& types) {
    QJsonArray a;
    for (const RemotableType* t : types)
        a.append(typeJson(t));
    return a;
}

// How much of the freight platform's vocabulary the four contracts register.
QJsonObject vocabularyJson() {
    const auto& registry = RemotableTypeRegistry::instance();
    const auto& ns = integration::contractNamespaces();
    // Both arrays are indexed by the numeric value of the vocabulary kind: 0 for complex types, 1
    // for enumerations, 2 for arrays, as the keys below read them. The enumerators must keep these
    // values, and a fourth kind would need larger arrays and new keys.
    int counts[3] = {};
    int reached[3] = {};
    int envelopes = 0;
    for (const auto& t : integration::freight::vocabulary()) {
        const int k = int(t.kind);
        ++counts[k];
        // Envelopes are counted in addition to their kind, not instead of it, so this number
        // overlaps the three totals.
        envelopes += t.envelope ? 1 : 0;
        // The vocabulary states a path, which is turned into a namespace with the configured
        // contract namespaces before the lookup; changing that configuration can change the
        // result. An entry counts once however many registered types match it.
        if (!registry.findByXmlName(t.name, integration::freight::namespaceOf(t.path, ns)).isEmpty())
            ++reached[k];
    }
    return QJsonObject{
        {QStringLiteral("complexTypes"), counts[0]},
        {QStringLiteral("envelopes"), envelopes},
        {QStringLiteral("enumerations"), counts[1]},
        {QStringLiteral("arrays"), counts[2]},
        {QStringLiteral("registeredComplexTypes"), reached[0]},
        {QStringLiteral("registeredEnumerations"), reached[1]},
        {QStringLiteral("registeredArrays"), reached[2]},
    };
}

// ---- text

QString paramText(const ParamInfo& p) {
    // In text a by-value parameter carries no prefix, unlike the JSON form, which says "const". An
    // out parameter named total of type T with info but no namespace or item name reads "out
    // total: T [flags 0]" if its flags are 0.
    QString s = (p.mode == soap::PassingMode::Value ? QString() : modeName(p.mode) + QLatin1Char(' ')) +
                p.name + QStringLiteral(": ") + p.type.displayName();
    if (p.hasInfo) {
        QStringList info;
        if (!p.ns.isEmpty())
            info << QStringLiteral("ns ") + p.ns;
        if (!p.arrayItemName.isEmpty())
            info << QStringLiteral("items \"") + p.arrayItemName + QLatin1Char('"');
        // The flags are added even when they are 0, so the brackets are never empty when they
        // appear.
        info << QStringLiteral("flags %1").arg(int(p.flags.toInt()));
        s += QStringLiteral(" [") + info.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return s;
}

QString methodText(const MethodInfo& m) {
    QStringList params;
    for (const ParamInfo& p : m.params)
        params << paramText(p);
    QString s = m.name + QLatin1Char('(') + params.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Without a result none of the bracketed details below apply, so the text ends here.
    if (!m.hasResult())
        return s + QStringLiteral(", no result");
    s += QStringLiteral(": ") + m.result.displayName();
    QStringList info;
    if (m.hasInfo)
        info << QStringLiteral("returns \"") + m.returnName + QLatin1Char('"')
             << QStringLiteral("flags %1").arg(int(m.resultFlags.toInt()));
    // Empty namespaces and item names are left out of the text, while methodJson writes them as
    // empty strings. If no detail remains, the brackets are left out too.
    if (m.hasResultInfo && !m.resultNs.isEmpty())
        info << QStringLiteral("ns ") + m.resultNs;
    if (m.hasResultInfo && !m.resultItemName.isEmpty())
        info << QStringLiteral("items \"") + m.resultItemName + QLatin1Char('"');
    if (!info.isEmpty())
        s += QStringLiteral(" [") + info.join(QStringLiteral(", ")) + QLatin1Char(']');
    return s;
}

// One loop serves all kinds: the item type and the values are printed by kind, the base and the
// properties whenever the type has them. The title line with its count is printed for an empty
// list as well, as "(0)".
void printTypes(QTextStream& out, const char* title, const QList<const RemotableType*>& types) {
    out << "  " << title << " (" << types.size() << ")\n";
    for (const RemotableType* t : types) {
        out << "    " << t->name;
        if (t->kind == TypeKind::Array)
            out << " of " << t->itemType.displayName();
        if (t->base)
            out << " : " << t->base->name;
        out << " <" << t->xmlName << "> {" << t->ns << "}";
        if (t->kind == TypeKind::Enumeration)
            out << " = " << t->values.join(QStringLiteral(", "));
        out << '\n';
        for (const soap::PropertyInfo& p : t->properties) {
            // storedTest decides the wording: with it the element is written only after the
            // property has been assigned, without it the element is written in any case.
            out << "      " << p.name << ": " << p.type.displayName() << " flags " << p.flags.toInt()
                << (p.storedTest ? ", written once assigned" : ", always written");
            if (!p.itemName.isEmpty())
                out << ", items \"" << p.itemName << '"';
            if (p.reference)
                out << ", schema reference";
            out << '\n';
        }
    }
}

// ---- samples

// Assigns, besides every required property, up to this many properties of different kinds:
// enough to show which elements an assignment brings, and which are written anyway.
constexpr int SampleAssignments = 4;
// Nested objects a sample builds for required object properties, at most this deep.
constexpr int SampleDepth = 3;

// Declared ahead because fillSample and assignSample call each other: a class property is sampled
// by filling a nested object.
void fillSample(soap::RemotableObject& object, int depth);

// Gives the property a fixed value that suits its kind and tells whether it did. False leaves the
// property unassigned; fillSample relies on this to record only kinds that really appear in the
// sample.
bool assignSample(soap::RemotableObject& object, const soap::PropertyInfo& p, int depth) {
    switch (p.type.kind) {
    case TypeKind::String:
    case TypeKind::StringType:
    case TypeKind::Variant:
        object.setValue(p.name, QStringLiteral("exemplo"));
        return true;
    case TypeKind::Integer:
    case TypeKind::SmallInt:
    case TypeKind::Byte:
        object.setValue(p.name, 1);
        return true;
    case TypeKind::Boolean:
        object.setValue(p.name, true);
        return true;
    case TypeKind::Enumeration:
        // value(0) yields an empty string for an enumeration registered without values, where
        // at(0) or first() would not be allowed.
        object.setValue(p.name, p.type.type->values.value(0));
        return true;
    case TypeKind::DateTime:
        // A fixed moment with an explicit offset of -3 * 3600 = -10800 seconds, that is 14:30 at
        // -03:00, keeps the sample the same on every run and independent of the machine's time
        // zone.
        object.setObject(p.name, std::make_unique<soap::XSDateTime>(QDateTime(
                                     QDate(2024, 3, 5), QTime(14, 30), Qt::OffsetFromUTC, -3 * 3600)));
        return true;
    case TypeKind::Decimal:
        object.setObject(p.name, std::make_unique<soap::XSDecimal>(QStringLiteral("1250.75")));
        return true;
    case TypeKind::Class: {
        // Ends the recursion, which a class that contains itself would otherwise never do. The top
        // object is filled at depth 0 and its nested ones at 1, 2 and 3; a class property of an
        // object at depth 3 is refused.
        if (depth >= SampleDepth)
            return false;
        auto nested = std::make_unique<soap::RemotableObject>(p.type.type);
        // The nested object is filled while it is still held here; the next call moves it into its
        // parent.
        fillSample(*nested, depth + 1);
        object.setObject(p.name, std::move(nested));
        return true;
    }
    // Kinds without a case, arrays and XML documents among them, get no sample value.
    default:
        return false;
    }
}

// Every required property (without the optional flag) gets a value, so that the element it must
// have is there; then one property of each further kind.
void fillSample(soap::RemotableObject& object, int depth) {
    // The kinds already shown. The first pass fills it from the required properties, so the second
    // does not spend its few assignments on showing them again.
    QSet<TypeKind> assigned;
    for (const soap::PropertyInfo& p : object.properties()) {
        if (!p.flags.testFlag(soap::ElementFlag::Optional) && assignSample(object, p, depth))
            assigned.insert(p.type.kind);
    }
    int more = 0;
    for (const soap::PropertyInfo& p : object.properties()) {
        if (more == SampleAssignments)
            break;
        // For example, with a required string assigned, the optional properties string, string,
        // integer, boolean bring only the integer and the boolean: both strings are skipped
        // because their kind is in the set, and more ends at 2.
        if (object.isAssigned(p.name) || assigned.contains(p.type.kind))
            continue;
        // A property that cannot be sampled neither uses up an assignment nor marks its kind, so
        // the search goes on with the next one.
        if (assignSample(object, p, depth)) {
            assigned.insert(p.type.kind);
            ++more;
        }
    }
}

// The first interface decides for the whole unit. A unit that registers types but no interface is
// written in document style.
soap::Style unitStyle(const QString& unit) {
    const auto interfaces = InvokableRegistry::instance().interfacesOfUnit(unit);
    return interfaces.isEmpty() ? soap::Style::Document : interfaces.first()->style();
}

// An element whose content is one value: an enumeration's first value, a named string, or the
// bytes of an array of bytes.
QByteArray valueSample(const RemotableType* t) {
    QByteArray out;
    xml::StreamWriter xml(&out);
    xml.writeNamespace(t->ns, QStringLiteral("ns1"));
    xml.writeStartElement(t->ns, t->xmlName);
    // Of the arrays only those of bytes come here, since sampleOf handles the others itself. Their
    // content is base64, so "exemplo" is written as "ZXhlbXBsbw==". String types take the last
    // branch.
    if (t->kind == TypeKind::Enumeration)
        xml.writeCharacters(t->values.value(0));
    else if (t->kind == TypeKind::Array)
        xml.writeCharacters(QString::fromLatin1(QByteArrayLiteral("exemplo").toBase64()));
    else
        xml.writeCharacters(QStringLiteral("exemplo"));
    xml.writeEndElement();
    return out;
}

// The XML of one registered type's sample, and a note when the type declares no fields.
QByteArray sampleOf(const RemotableType* t, QString& note) {
    const soap::Style style = unitStyle(t->unit);
    if (t->kind == TypeKind::Class) {
        soap::RemotableObject object(t);
        fillSample(object, 0);
        if (object.properties().isEmpty())
            note =
                t->name + QStringLiteral(" declares no fields: its fields are not part of the declarations");
        return soap::XmlWriter::write(object, style);
    }
    if (t->kind != TypeKind::Array || t->itemType.kind == TypeKind::Byte)
        return valueSample(t);
    // An array: its element with one item, as a class whose one property repeats the items.
    RemotableType holder;
    holder.kind = TypeKind::Class;
    holder.name = holder.xmlName = t->xmlName;
    holder.ns = t->ns;
    holder.unit = t->unit;
    soap::PropertyInfo items;
    // The repeated element is named after the item's registered type, or after the schema name of
    // its kind when the item is a built-in type with no registered description.
    items.name = t->itemType.type ? t->itemType.type->xmlName : soap::TypeRef::schemaName(t->itemType.kind);
    items.type = soap::TypeRef::of(t);
    items.flags = soap::ElementFlag::Unbounded;
    holder.properties.append(items);
    soap::RemotableObject object(&holder);
    if (t->itemType.kind == TypeKind::Class) {
        auto item = std::make_unique<soap::RemotableObject>(t->itemType.type);
        // Starts at depth 1 because the item already sits one level below the array element; it
        // can hold two further levels of nested objects instead of three.
        fillSample(*item, 1);
        object.appendItem(items.name, std::move(item));
    } else {
        // Each branch is wrapped in QVariant so that the conditional has a single type. Only
        // enumerations and integers get a value of their own here; other items get the text.
        const QVariant value = t->itemType.kind == TypeKind::Enumeration
                                   ? QVariant(t->itemType.type->values.value(0))
                               : t->itemType.kind == TypeKind::Integer ? QVariant(1)
                                                                       : QVariant(QStringLiteral("exemplo"));
        object.setScalarItems(items.name, {value});
    }
    return soap::XmlWriter::write(object, style);
}

// Writes the files, all or none (system::writeFilesAtomically); err gets why not.
bool writeFiles(const QList<std::pair<QString, QByteArray>>& files, QString& err) {
    try {
        // Failures are reported as exceptions derived from std::runtime_error, and only those
        // become a message and false. Any other exception passes through to the caller.
        system::writeFilesAtomically(files);
    } catch (const std::runtime_error& e) {
        err = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// Writes a description's files into the folder, all or none, and prints the first one's path (the
// file that imports the others); the exit code.
int writeInto(QTextStream& out, QString& err, const QString& dir,
              const QList<soap::ServiceDescription::SchemaFile>& files) {
    QList<std::pair<QString, QByteArray>> written;
    for (const auto& file : files)
        written.append({QDir(dir).filePath(file.fileName), file.text});
    if (!writeFiles(written, err))
        return 1;
    out << QDir(dir).filePath(files.first().fileName) << '\n';
    return 0;
}

// The namespace a unit registers in: configured, a place-holder default, or the contract's own.
QString namespaceState(const QString& unit) {
    // An empty key means that the unit's namespace cannot be configured; otherwise the key names
    // the setting, and the message repeats it so that the user knows what to fill in.
    const QString key = integration::ContractNamespaces::namespaceKeyOf(unit);
    if (key.isEmpty())
        return QStringLiteral("stated by the contract");
    return integration::contractNamespaces().configured.contains(key)
               ? QStringLiteral("configured")
               : QStringLiteral("not configured: a place-holder until [contracts] %1 states it").arg(key);
}

// This only describes whether an address was configured; the address itself comes from
// address(unit), which the callers print even while it is a place-holder.
QString addressState(const QString& unit) {
    return integration::contractNamespaces().addresses.contains(unit)
               ? QStringLiteral("configured")
               : QStringLiteral("not configured: a place-holder until [contracts] address.%1 states it")
                     .arg(unit);
}

} // namespace

// Both forms walk the same units and differ only in rendering. The JSON form is collected
// completely and printed as one document, the text form is printed as it goes.
int printContracts(QTextStream& out, bool json) {
    const auto& invokables = InvokableRegistry::instance();
    if (json) {
        QJsonArray units;
        for (const QString& unit : invokables.units()) {
            QJsonArray interfaces;
            for (const InterfaceInfo* i : invokables.interfacesOfUnit(unit))
                interfaces.append(interfaceJson(*i));
            const UnitTypes types = typesOf(unit);
            // "namespace" here is the state in words, such as "configured"; the actual namespaces
            // stand in the interfaces and types. The counts leave out string types, as the text
            // header does.
            units.append(QJsonObject{
                {QStringLiteral("unit"), unit},
                {QStringLiteral("namespace"), namespaceState(unit)},
                {QStringLiteral("address"), integration::contractNamespaces().address(unit)},
                {QStringLiteral("addressState"), addressState(unit)},
                {QStringLiteral("interfaces"), interfaces},
                {QStringLiteral("classes"), typesJson(types.classes)},
                {QStringLiteral("enumerations"), typesJson(types.enumerations)},
                {QStringLiteral("arrays"), typesJson(types.arrays)},
                {QStringLiteral("stringTypes"), typesJson(types.stringTypes)},
                {QStringLiteral("counts"),
                 QJsonObject{{QStringLiteral("classes"), types.classes.size()},
                             {QStringLiteral("enumerations"), types.enumerations.size()},
                             {QStringLiteral("arrays"), types.arrays.size()}}},
            });
        }
        const QJsonObject root{{QStringLiteral("units"), units},
                               {QStringLiteral("freightVocabulary"), vocabularyJson()}};
        out << QJsonDocument(root).toJson(QJsonDocument::Indented);
        return 0;
    }
    for (const QString& unit : invokables.units()) {
        const UnitTypes types = typesOf(unit);
        // Gives three totals in the order the closing words name them, for example "Unit  (12 / 3
        // / 4: data classes / enumerations / array types)".
        out << unit << "  (" << types.classes.size() << " / " << types.enumerations.size() << " / "
            << types.arrays.size() << ": data classes / enumerations / array types)\n";
        out << "  namespace " << namespaceState(unit) << '\n';
        out << "  address " << integration::contractNamespaces().address(unit) << " (" << addressState(unit)
            << ")\n";
        for (const InterfaceInfo* i : invokables.interfacesOfUnit(unit)) {
            out << "  interface " << i->name << ' ' << i->guid.toString(QUuid::WithBraces).toUpper() << '\n';
            // Empty encodings and missing SOAP actions are spelled "none" without quotes, so they
            // cannot be confused with a quoted registered value.
            out << "    namespace " << i->ns << ", encoding "
                << (i->encoding.isEmpty() ? QStringLiteral("none")
                                          : QLatin1Char('"') + i->encoding + QLatin1Char('"'))
                << ", " << styleName(i->style()) << (i->wideStrings ? ", wide strings" : "") << '\n';
            out << "    SOAP action "
                << (i->hasDefaultSoapAction ? QLatin1Char('"') + i->soapActionPattern + QLatin1Char('"')
                                            : QStringLiteral("none"))
                << '\n';
            out << "    operations (" << i->methods.size() << ")\n";
            for (const MethodInfo& m : i->methods)
                out << "      " << methodText(m) << '\n';
        }
        printTypes(out, "data classes", types.classes);
        printTypes(out, "enumerations", types.enumerations);
        printTypes(out, "array types", types.arrays);
        // The string types get a heading only when there are some; the three lists above are
        // printed even when empty.
        if (!types.stringTypes.isEmpty())
            printTypes(out, "string types", types.stringTypes);
        out << '\n';
    }
    // The text line reads its numbers from the JSON object, so both forms show the same counts.
    // The keys must match those in vocabularyJson exactly: toInt() gives 0 for a missing key, and
    // a misspelling would show as a zero, not as an error.
    const QJsonObject v = vocabularyJson();
    out << "Freight platform vocabulary: " << v.value(QStringLiteral("complexTypes")).toInt()
        << " complex types (" << v.value(QStringLiteral("envelopes")).toInt() << " envelopes), "
        << v.value(QStringLiteral("enumerations")).toInt() << " enumerations, "
        << v.value(QStringLiteral("arrays")).toInt() << " array types; registered by a contract: "
        << v.value(QStringLiteral("registeredComplexTypes")).toInt() << " / "
        << v.value(QStringLiteral("registeredEnumerations")).toInt() << " / "
        << v.value(QStringLiteral("registeredArrays")).toInt() << '\n';
    return 0;
}

int printFieldMap(QTextStream& out, bool json) {
    using namespace integration;
    // The names are what the output shows for each list, and the order here is the order of the
    // output. The lists are only read.
    const std::pair<const char*, FieldMapList*> lists[] = {
        {"CamposBoleto", CamposBoleto()},     {"CamposImpressao", CamposImpressao()},
        {"CamposCedente", CamposCedente()},   {"CamposConta", CamposConta()},
        {"CamposConvenio", CamposConvenio()},
    };
    QJsonArray all;
    for (const auto& [name, list] : lists) {
        QJsonArray items;
        if (!json)
            out << name << " (" << list->count() << ")\n";
        // The order of the entries is kept in both forms. The text numbers them from 1 and pads to
        // two places, so the entry at index 0 is shown as " 1".
        for (qsizetype i = 0; i < list->count(); ++i) {
            const TDeDadosParaJSON* e = list->entry(i);
            if (json) {
                items.append(
                    QJsonObject{{QStringLiteral("key"), list->key(i)},
                                {QStringLiteral("NomeColunaDataSet"), e->NomeColunaDataSet()},
                                {QStringLiteral("NomeColunaAPI"), e->NomeColunaAPI()},
                                {QStringLiteral("TipoDoCampoJSON"), toString(e->TipoDoCampoJSON())}});
            } else {
                out << "  " << QStringLiteral("%1").arg(i + 1, 2) << "  \"" << list->key(i) << "\"  "
                    << e->NomeColunaDataSet() << " -> " << e->NomeColunaAPI() << "  "
                    << toString(e->TipoDoCampoJSON()) << '\n';
            }
        }
        if (json)
            all.append(QJsonObject{{QStringLiteral("list"), QString::fromLatin1(name)},
                                   {QStringLiteral("items"), items}});
    }
    if (json)
        out << QJsonDocument(all).toJson(QJsonDocument::Indented);
    return 0;
}

// The type is looked up by its registered name first and by its XML name only if that finds
// nothing. Exactly one match is needed; unit and ns narrow the search when given. With none or
// several, nothing is printed and the code is 2.
int printSample(QTextStream& out, QString& err, const QString& type, const QString& unit, const QString& ns) {
    const auto& registry = RemotableTypeRegistry::instance();
    auto matches = [&](bool byName) {
        QList<const RemotableType*> found;
        QSet<QString> seen; // an array declared as type and element is one choice
        for (const RemotableType* t : registry.types()) {
            if ((byName ? t->name : t->xmlName) != type)
                continue;
            // An empty unit or namespace filter accepts every type.
            if ((!unit.isEmpty() && t->unit != unit) || (!ns.isEmpty() && t->ns != ns))
                continue;
            // Applies only to the search by XML name: a class without a base from which another
            // registered class derives is passed over. Asking for it by its registered name still
            // finds it.
            if (!byName && t->kind == TypeKind::Class && t->base == nullptr &&
                std::any_of(registry.types().cbegin(), registry.types().cend(),
                            [t](const RemotableType* other) { return other->base == t; }))
                continue; // the element class of the pair stands for it
            // Unit, namespace and XML name together identify the choice. In the search by XML
            // name, a type other than a class is dropped when its key was already found, so the
            // one registered first is kept. Classes are never dropped here, and two with one key
            // are reported as ambiguous.
            const QString key = t->unit + QLatin1Char('{') + t->ns + QLatin1Char('}') + t->xmlName;
            if (!byName && t->kind != TypeKind::Class && seen.contains(key))
                continue;
            seen.insert(key);
            found.append(t);
        }
        return found;
    };
    // A hit by name hides types that merely have the same text as their XML name, so a registered
    // name always wins over an XML name.
    QList<const RemotableType*> found = matches(true);
    if (found.isEmpty())
        found = matches(false);
    if (found.size() != 1) {
        if (found.isEmpty()) {
            err = QStringLiteral("no registered type %1").arg(integration::shownText(type));
        } else {
            // The message lists each candidate with its unit and namespace, the two values the
            // user can pass to narrow the search.
            QStringList choices;
            for (const RemotableType* t : found)
                choices << QStringLiteral("%1: %2 <%3> {%4}").arg(t->unit, t->name, t->xmlName, t->ns);
            err = QStringLiteral("several registered types %1; name one with --unit or --namespace: %2")
                      .arg(integration::shownText(type),
                           integration::shownText(choices.join(QStringLiteral("; "))));
        }
        return 2;
    }
    // err receives sampleOf's note here, so it can hold text although the result is 0: a class
    // without fields is printed and explained. Callers must judge success by the exit code, not by
    // whether err is empty.
    out << sampleOf(found.first(), err) << '\n';
    return 0;
}

int writeSamples(QString& err, const QString& unit, const QString& dir) {
    const auto types = RemotableTypeRegistry::instance().typesOfUnit(unit);
    // A unit is unknown only when it has neither types nor interfaces. One with interfaces alone
    // is accepted and leads to an empty set of files.
    if (types.isEmpty() && InvokableRegistry::instance().interfacesOfUnit(unit).isEmpty()) {
        err = QStringLiteral("no registered contract unit %1").arg(integration::shownText(unit));
        return 2;
    }
    QList<std::pair<QString, QByteArray>> files;
    for (const RemotableType* t : types) {
        QString note;
        // All samples are built in memory before the first is written. Files are named after the
        // registered type name, not the XML name. The note is dropped: a type without fields still
        // gets its file.
        files.append({QDir(dir).filePath(t->name + QStringLiteral(".xml")), sampleOf(t, note) + '\n'});
    }
    return writeFiles(files, err) ? 0 : 1;
}

namespace {

// A value of the request that its argument's type cannot take: refused with what was given, never
// written as something else.
std::invalid_argument refused(const QString& path, const QString& wanted, const QJsonValue& given);

// A JSON value as the message shows it: a text quoted with its control characters escaped, a number
// in its shortest form.
QString shownJson(const QJsonValue& value) {
    // Objects and lists are named rather than printed, so the message stays short however large
    // the rejected value is.
    switch (value.type()) {
    case QJsonValue::String:
        return QLatin1Char('"') + integration::shownText(value.toString()) + QLatin1Char('"');
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    // An undefined value reads the same as a null one.
    default:
        return QStringLiteral("null");
    }
}

// Returns the exception instead of throwing it, so each caller keeps a visible throw that ends its
// branch. The three texts go into one arg() call, which replaces them in a single pass: a "%1"
// inside the rejected text stays as it is. A result can read: total takes true or false, not 5.
std::invalid_argument refused(const QString& path, const QString& wanted, const QJsonValue& given) {
    return std::invalid_argument(
        QStringLiteral("%1 takes %2, not %3").arg(path, wanted, shownJson(given)).toStdString());
}

// A text the message can carry: refused when it holds a character XML cannot (see
// platform/xml/XmlText.h), which the message would otherwise change.
QString textFromJson(const QString& path, const QJsonValue& value, const QString& wanted) {
    // firstIllegal gives a position, so 0 already means an illegal character and only a negative
    // result means none.
    if (!value.isString() || xml::firstIllegal(value.toString()) >= 0)
        throw refused(path, wanted, value);
    return value.toString();
}

// A whole number within the kind's range; 2.0 is 2, 2.9 is no whole number.
qint64 integerFromJson(const QString& path, TypeKind kind, const QJsonValue& value) {
    // Any kind other than Byte and SmallInt gets the 32-bit range, so callers should pass integer
    // kinds only. All three tuples hold two ints and a text, which the conditional needs to have
    // one type.
    const auto [low, high, name] =
        kind == TypeKind::Byte ? std::tuple(0, 255, "byte")
        : kind == TypeKind::SmallInt
            ? std::tuple(-32768, 32767, "smallint")
            : std::tuple(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), "int");
    const double d = value.toDouble();
    if (!value.isDouble() || !std::isfinite(d) || std::trunc(d) != d || d < low || d > high)
        throw refused(
            path,
            QStringLiteral("a whole number from %1 to %2 (%3)").arg(low).arg(high).arg(QLatin1String(name)),
            value);
    // The conversion is exact, since the value is whole and every number in these ranges fits a
    // double.
    return qint64(d);
}

// Converts one value that is neither object, list, date-time nor decimal in the request; used for
// plain properties and for list items. The path serves only the message of a refusal.
QVariant scalarFromJson(const QString& path, const soap::TypeRef& type, const QJsonValue& value) {
    switch (type.kind) {
    case TypeKind::Boolean:
        if (!value.isBool())
            throw refused(path, QStringLiteral("true or false"), value);
        return value.toBool();
    case TypeKind::Integer:
    case TypeKind::Byte:
    case TypeKind::SmallInt:
        return integerFromJson(path, type.kind, value);
    case TypeKind::Enumeration: {
        const QStringList& values = type.type->values;
        // The text must equal one of the registered values, including upper and lower case; the
        // refusal lists them all.
        if (!value.isString() || !values.contains(value.toString()))
            throw refused(path, QStringLiteral("one of ") + values.join(QStringLiteral(", ")), value);
        return value.toString();
    }
    case TypeKind::XmlDocument:
        // Only the characters are checked, not whether the text is well-formed XML.
        return textFromJson(path, value, QStringLiteral("an XML document as text"));
    case TypeKind::Variant:
        // Any scalar, written as its own type: a whole number of int's range as an int, any
        // other number as its text.
        if (value.isBool())
            return value.toBool();
        // 5 and 5.0 both become the int 5. 2.5, or a whole number beyond 32 bits, is passed on as
        // text, because an int could not hold it.
        if (value.isDouble()) {
            const double d = value.toDouble();
            if (std::isfinite(d) && std::trunc(d) == d && d >= std::numeric_limits<qint32>::min() &&
                d <= std::numeric_limits<qint32>::max())
                return int(d);
            return shownJson(value);
        }
        return textFromJson(path, value, QStringLiteral("a text, a number or true or false"));
    default:
        return textFromJson(path, value, QStringLiteral("a text XML can carry"));
    }
}

// Declared ahead because objectFromJson and assignJson call each other for nested objects.
void assignJson(soap::RemotableObject& object, const QString& path, const soap::PropertyInfo& p,
                const QJsonValue& value);

// Builds an object of the class from the JSON fields. An unknown field name is refused instead of
// ignored, so a misspelling cannot silently leave a value out. If a field throws, the partly
// filled object is released with its unique_ptr.
std::unique_ptr<soap::RemotableObject> objectFromJson(const QString& path, const RemotableType* cls,
                                                      const QJsonValue& value) {
    if (!value.isObject())
        throw refused(path, QStringLiteral("an object of ") + cls->name, value);
    auto object = std::make_unique<soap::RemotableObject>(cls);
    const QJsonObject fields = value.toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const int i = object->indexOf(it.key());
        if (i < 0)
            throw std::invalid_argument((path + QStringLiteral(": ") + cls->name +
                                         QStringLiteral(" has no property ") +
                                         integration::shownText(it.key()))
                                            .toStdString());
        // The path grows with the descent: a dot and the name are added here, an index in the list
        // branch. A bad value deep inside is then reported as, for example,
        // "order.items[2].price".
        assignJson(*object, path + QLatin1Char('.') + it.key(), object->properties().at(i), it.value());
    }
    return object;
}

// null leaves the property unassigned; objects, arrays and scalars as the property's type takes them.
void assignJson(soap::RemotableObject& object, const QString& path, const soap::PropertyInfo& p,
                const QJsonValue& value) {
    // Only a property's own null is skipped. A null inside a list goes to the item conversion,
    // which refuses it, because leaving it out would shift the items after it.
    if (value.isNull())
        return;
    switch (p.type.kind) {
    case TypeKind::Class:
        object.setObject(p.name, objectFromJson(path, p.type.type, value));
        return;
    case TypeKind::DateTime: {
        // Anything but text gives nullopt without being parsed, so a wrong type and a malformed
        // date-time share one refusal.
        const auto dateTime = value.isString() ? soap::XSDateTime::fromXml(value.toString()) : std::nullopt;
        if (!dateTime)
            throw refused(path, QStringLiteral("a date-time YYYY-MM-DDThh:mm:ss[.s][Z|+hh:mm]"), value);
        object.setObject(p.name, std::make_unique<soap::XSDateTime>(*dateTime));
        return;
    }
    case TypeKind::Decimal: {
        // A decimal as text keeps every digit; a JSON number, as the shortest text that reads back
        // as it.
        static const QRegularExpression form(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
        // The 'f' format is needed because the form accepts no exponent: the number 1e3 becomes
        // "1000" and passes, while the text "1e3" is refused. The number 1250.50 becomes "1250.5";
        // only a text can keep the final zero.
        const QString text = value.isDouble() && std::isfinite(value.toDouble())
                                 ? QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest)
                                 : value.toString();
        if (!(value.isString() || value.isDouble()) || !form.match(text).hasMatch())
            throw refused(path, QStringLiteral("a decimal such as \"1250.75\""), value);
        object.setObject(p.name, std::make_unique<soap::XSDecimal>(text));
        return;
    }
    case TypeKind::Array: {
        const soap::TypeRef& item = p.type.type->itemType;
        // An array of bytes is one base64 text in the request, not a list of numbers.
        if (item.kind == TypeKind::Byte) {
            // Without this option the decoder would skip characters outside the base64 alphabet
            // and return different bytes than were meant. An empty text is accepted and gives
            // empty bytes.
            const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            // toLatin1() cannot keep characters outside Latin-1; comparing the text with its round
            // trip refuses one that was changed on the way to the decoder.
            if (!value.isString() || !decoded ||
                value.toString() != QString::fromLatin1(value.toString().toLatin1()))
                throw refused(path, QStringLiteral("bytes in base64"), value);
            object.setValue(p.name, *decoded);
            return;
        }
        if (!value.isArray())
            throw refused(path, QStringLiteral("a list"), value);
        const QJsonArray items = value.toArray();
        const auto at = [&](qsizetype i) {
            return path + QStringLiteral("[%1]").arg(i);
        };
        if (item.kind == TypeKind::Class) {
            // Items already present are removed first, so the property ends up with exactly the
            // items of this list.
            object.clearItems(p.name);
            for (qsizetype i = 0; i < items.size(); ++i)
                object.appendItem(p.name, objectFromJson(at(i), item.type, items.at(i)));
        } else {
            // The items are all converted before the property is set, so one refused item leaves
            // the property as it was.
            QVariantList scalars;
            for (qsizetype i = 0; i < items.size(); ++i)
                scalars.append(scalarFromJson(at(i), item, items.at(i)));
            object.setScalarItems(p.name, scalars);
        }
        return;
    }
    default:
        object.setValue(p.name, scalarFromJson(path, p.type, value));
        return;
    }
}

} // namespace

// Looks up the operation, converts the JSON arguments into a request object and prints its XML.
// Nothing reaches out before every argument has been accepted, so a refusal leaves no partial
// request behind.
int printRequest(QTextStream& out, QString& err, const QString& iface, const QString& operation,
                 const QByteArray& json) {
    const InterfaceInfo* info = InvokableRegistry::instance().find(iface);
    if (!info || !info->method(operation)) {
        err = QStringLiteral("no registered operation %1.%2")
                  .arg(integration::shownText(iface), integration::shownText(operation));
        return 2;
    }
    QJsonParseError parseError;
    // Empty input counts as an object without arguments, so an operation can be shown with nothing
    // filled in.
    const QJsonDocument arguments =
        QJsonDocument::fromJson(json.isEmpty() ? QByteArray("{}") : json, &parseError);
    // Covers both text that does not parse and valid JSON of another shape, such as a list.
    if (!arguments.isObject()) {
        err = QStringLiteral("the arguments are not a JSON object: %1").arg(parseError.errorString());
        return 2;
    }
    soap::OperationRequest request(*info, operation);
    try {
        const QJsonObject values = arguments.object();
        for (auto it = values.begin(); it != values.end(); ++it) {
            // The operation's arguments form an object with one property each, so they go through
            // the same assignJson as nested fields. The argument's name starts the path shown in
            // messages; arguments that are left out or null stay unassigned.
            const int i = request.arguments().indexOf(it.key());
            if (i < 0)
                throw std::invalid_argument(
                    (operation + QStringLiteral(" takes no argument ") + integration::shownText(it.key()))
                        .toStdString());
            assignJson(request.arguments(), it.key(), request.arguments().properties().at(i), it.value());
        }
    } catch (const std::invalid_argument& e) {
        err = QString::fromStdString(e.what());
        return 2;
    }
    out << request.toXml() << '\n';
    return 0;
}

// Needs a unit with at least one interface; unlike writeSamples, it does not accept a unit that
// registers only types.
int printWsdl(QTextStream& out, QString& err, const QString& unit, const QString& dir) {
    if (InvokableRegistry::instance().interfacesOfUnit(unit).isEmpty()) {
        err = QStringLiteral("no registered contract unit %1").arg(integration::shownText(unit));
        return 2;
    }
    const auto description =
        soap::ServiceDescription::ofUnit(unit, integration::contractNamespaces().address(unit));
    // A null folder, not an empty one, selects printing to out. An empty but non-null text counts
    // as a folder, which QDir takes as the current directory.
    if (dir.isNull()) {
        out << description.wsdl();
        return 0;
    }
    // The description imports the schema beside it: the two are written whole or not at all.
    return writeInto(out, err, dir, description.descriptionFiles());
}

// Always writes files and has no form that prints the schemas; out receives just the path of the
// entry schema. The unit needs an interface, as for printWsdl, and the configured or place-holder
// address is passed on in the same way.
int writeSchemas(QTextStream& out, QString& err, const QString& unit, const QString& dir) {
    if (InvokableRegistry::instance().interfacesOfUnit(unit).isEmpty()) {
        err = QStringLiteral("no registered contract unit %1").arg(integration::shownText(unit));
        return 2;
    }
    // The entry schema imports the others: the set is written whole or not at all.
    return writeInto(out, err, dir,
                     soap::ServiceDescription::ofUnit(unit, integration::contractNamespaces().address(unit))
                         .schemaFiles());
}

} // namespace kestu::tools
