/*
 * Holds the property values of one data object and checks each against the property's declared
 * type before storing it. A property name is resolved to an index, and that index picks both the
 * declaration and the slot. The declared kind decides which part of the slot is used: a plain
 * value, an owned object, a list of owned items or a list of scalars. Setters check first and
 * store last, so a refused value throws std::invalid_argument and leaves the slot as it was.
 * Storing also marks the slot assigned, which tells an empty or null property from an untouched
 * one.
 */
#include "platform/soap/RemotableObject.h"

#include "platform/soap/XSDateTime.h"
#include "platform/soap/XSDecimal.h"

#include <QXmlStreamReader>

#include <limits>
#include <stdexcept>

namespace kestu::soap {

namespace {

std::invalid_argument invalid(const RemotableType* cls, const QString& property, const QString& what) {
    return std::invalid_argument(
        (cls->name + QLatin1Char('.') + property + QStringLiteral(": ") + what).toStdString());
}

// Goes by the stored type and converts nothing: the text "5", the double 5.0 and a bool are
// refused even though QVariant could turn them into numbers.
bool isWholeNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Unsigned 64-bit values are compared as unsigned, since toLongLong() would turn
// 18446744073709551615 into -1, which lies inside the 16-bit and 32-bit signed ranges. The cast of
// high needs a bound that is not negative.
bool inRange(const QVariant& v, qint64 low, qint64 high) {
    if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong)
        return v.toULongLong() <= quint64(high);
    const qint64 n = v.toLongLong();
    return n >= low && n <= high;
}

bool isXmlDocument(const QString& text) {
    QXmlStreamReader reader(text);
    int roots = 0;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // Only an element opened at depth 0 is a root: in <a><b/></a>, a is met at depth 0 and
            // counted, b at depth 1 and not.
            if (depth++ == 0)
                ++roots;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // An embedded document is copied into messages token by token; declarations
            // and entities it would drag along have no place inside a SOAP body.
            return false;
        default:
            break;
        }
    }
    // Text that is empty or breaks off early ends in a reader error, so it is refused here.
    return !reader.hasError() && roots == 1;
}

} // namespace

RemotableObject::RemotableObject(const RemotableType* cls)
    : m_class(cls) {
    if (!cls || cls->kind != TypeKind::Class)
        throw std::invalid_argument("a data object needs a data class");
    m_properties = cls->allProperties();
    // One slot per property, in the same order; every access relies on a property's index being
    // valid in both lists.
    m_slots.resize(size_t(m_properties.size()));
}

// Each held object is moved out of its slot before it is destroyed, so the slot is already null
// while that object's destructor runs. Single objects go first, then array items in list order.
RemotableObject::~RemotableObject() {
    for (Slot& slot : m_slots) {
        std::unique_ptr<SchemaObject> held = std::move(slot.object);
        held.reset();
    }
    for (Slot& slot : m_slots) {
        for (auto& item : slot.items) {
            std::unique_ptr<RemotableObject> held = std::move(item);
            held.reset();
        }
        slot.items.clear();
    }
}

int RemotableObject::indexOf(const QString& property) const {
    for (int i = 0; i < m_properties.size(); ++i) {
        if (m_properties.at(i).name == property)
            return i;
    }
    return -1;
}

// Turns the -1 of indexOf into an exception, so callers can use the result as a slot index without
// a further check.
int RemotableObject::require(const QString& property) const {
    const int i = indexOf(property);
    if (i < 0)
        throw invalid(m_class, property, QStringLiteral("no such property"));
    return i;
}

bool RemotableObject::isAssigned(const QString& property) const {
    return m_slots[size_t(require(property))].assigned;
}

// The kind and type are passed apart from the property because for an array they are those of its
// items, while the property still supplies the name and type for the message. Kinds without a
// case, such as classes and dates, are refused.
void RemotableObject::checkScalar(const PropertyInfo& p, const QVariant& value, TypeKind kind,
                                  const RemotableType* type) const {
    bool ok = false;
    switch (kind) {
    case TypeKind::String:
    case TypeKind::StringType:
        ok = value.typeId() == QMetaType::QString;
        break;
    case TypeKind::Integer:
        ok = isWholeNumber(value) &&
             inRange(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        break;
    case TypeKind::Byte:
        ok = isWholeNumber(value) && inRange(value, 0, 255);
        break;
    case TypeKind::SmallInt:
        ok = isWholeNumber(value) && inRange(value, -32768, 32767);
        break;
    case TypeKind::Boolean:
        ok = value.typeId() == QMetaType::Bool;
        break;
    case TypeKind::Variant:
        ok = true;
        break;
    case TypeKind::Enumeration:
        // An enumeration value is given as its text and must match one of the type's names
        // exactly; without a type nothing matches.
        ok = value.typeId() == QMetaType::QString && type && type->values.contains(value.toString());
        break;
    case TypeKind::XmlDocument:
        ok = value.typeId() == QMetaType::QString && isXmlDocument(value.toString());
        break;
    default:
        break;
    }
    if (!ok)
        throw invalid(m_class, p.name,
                      QStringLiteral("value %1 does not fit %2").arg(value.toString(), p.type.displayName()));
}

void RemotableObject::setValue(const QString& property, const QVariant& value) {
    const int i = require(property);
    const PropertyInfo& p = m_properties.at(i);
    // An array of bytes is the one array set as a single value, a QByteArray. Other arrays go
    // through appendItem or setScalarItems.
    if (p.type.kind == TypeKind::Array) {
        if (p.type.type->itemType.kind != TypeKind::Byte || value.typeId() != QMetaType::QByteArray)
            throw invalid(m_class, property, QStringLiteral("arrays take items, not a value"));
    } else if (p.type.isObject()) {
        throw invalid(m_class, property, QStringLiteral("takes an object"));
    } else {
        checkScalar(p, value, p.type.kind, p.type.type);
    }
    Slot& slot = m_slots[size_t(i)];
    slot.value = value;
    slot.assigned = true;
}

QVariant RemotableObject::value(const QString& property) const {
    return m_slots[size_t(require(property))].value;
}

// Null is accepted for the class, date and decimal kinds and leaves the property assigned but
// without an object. A data object may also be of a class derived from the declared one.
void RemotableObject::setObject(const QString& property, std::unique_ptr<SchemaObject> object) {
    const int i = require(property);
    const PropertyInfo& p = m_properties.at(i);
    bool fits = false;
    switch (p.type.kind) {
    case TypeKind::Class: {
        const auto* data = dynamic_cast<const RemotableObject*>(object.get());
        fits = !object || (data && data->remotableClass()->derivesFrom(p.type.type));
        break;
    }
    case TypeKind::DateTime:
        fits = !object || dynamic_cast<const XSDateTime*>(object.get());
        break;
    case TypeKind::Decimal:
        fits = !object || dynamic_cast<const XSDecimal*>(object.get());
        break;
    default:
        break;
    }
    if (!fits)
        throw invalid(m_class, property, QStringLiteral("object does not fit %1").arg(p.type.displayName()));
    Slot& slot = m_slots[size_t(i)];
    // Keeps the old object alive until the function returns, so it is destroyed only after the
    // slot holds its successor.
    std::unique_ptr<SchemaObject> previous = std::move(slot.object);
    slot.object = std::move(object);
    slot.assigned = true;
}

SchemaObject* RemotableObject::object(const QString& property) const {
    return m_slots[size_t(require(property))].object.get();
}

void RemotableObject::appendItem(const QString& property, std::unique_ptr<RemotableObject> item) {
    const int i = require(property);
    const PropertyInfo& p = m_properties.at(i);
    if (p.type.kind != TypeKind::Array || p.type.type->itemType.kind != TypeKind::Class)
        throw invalid(m_class, property, QStringLiteral("not an array of data objects"));
    // Unlike setObject, this refuses null, so each stored item is an object when it is added.
    if (!item || !item->remotableClass()->derivesFrom(p.type.type->itemType.type))
        throw invalid(m_class, property,
                      QStringLiteral("item does not fit %1").arg(p.type.type->itemType.displayName()));
    Slot& slot = m_slots[size_t(i)];
    slot.items.push_back(std::move(item));
    slot.assigned = true;
}

const std::vector<std::unique_ptr<RemotableObject>>& RemotableObject::items(const QString& property) const {
    return m_slots[size_t(require(property))].items;
}

void RemotableObject::setScalarItems(const QString& property, const QVariantList& items) {
    const int i = require(property);
    const PropertyInfo& p = m_properties.at(i);
    if (p.type.kind != TypeKind::Array || p.type.type->itemType.isObject() ||
        p.type.type->itemType.kind == TypeKind::Byte)
        throw invalid(m_class, property, QStringLiteral("not an array of scalars"));
    // All items are checked before any is stored: with 1, 2 and 70000 for a SmallInt array, the
    // third throws and the earlier list remains. An empty list passes and counts as assigned.
    for (const QVariant& item : items)
        checkScalar(p, item, p.type.type->itemType.kind, p.type.type->itemType.type);
    Slot& slot = m_slots[size_t(i)];
    slot.scalarItems = items;
    slot.assigned = true;
}

QVariantList RemotableObject::scalarItems(const QString& property) const {
    return m_slots[size_t(require(property))].scalarItems;
}

void RemotableObject::clearItems(const QString& property) {
    const int i = require(property);
    if (m_properties.at(i).type.kind != TypeKind::Array)
        throw invalid(m_class, property, QStringLiteral("not an array"));
    // Clears all three forms an array can take: objects, scalars and the single byte value.
    Slot& slot = m_slots[size_t(i)];
    for (auto& item : slot.items) {
        std::unique_ptr<RemotableObject> held = std::move(item);
        held.reset();
    }
    slot.items.clear();
    slot.scalarItems.clear();
    slot.value.clear();
    // The property is now an empty array that was set on purpose, not an unassigned one.
    slot.assigned = true;
}

} // namespace kestu::soap
