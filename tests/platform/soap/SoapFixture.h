/*
 * Describes types by hand instead of generating them, and flattens XML so that tests can compare
 * it by index. The raw pointers in Types are handed to objects and type references, so a Types has
 * to outlive whatever is built from it. Reading goes through elements(), which lists elements in
 * document order and reports malformed XML as one more entry instead of throwing.
 */
#pragma once

// A small hand-made contract for the run-time tests: an order with a customer, a date, an
// amount and two kinds of arrays, in two namespaces, plus a helper that reads written XML
// back as a flat list of elements.

#include "platform/soap/RemotableType.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamReader>

#include <deque>
#include <memory>

namespace kestu::soap::test {

inline const QString OrderNs = QStringLiteral("urn:test:orders");
inline const QString PartyNs = QStringLiteral("urn:test:parties");

struct Types {
    // Owns what make() creates. The raw pointers below point at the heap objects, not into the
    // deque, so they stay valid as it grows.
    std::deque<std::unique_ptr<RemotableType>> owned;

    // Sets what the kinds have in common; values, itemType and properties are filled in by the
    // caller. The one name serves as both name and xmlName.
    RemotableType* make(TypeKind kind, const QString& name, const QString& ns) {
        auto t = std::make_unique<RemotableType>();
        t->kind = kind;
        t->name = name;
        t->xmlName = name;
        t->ns = ns;
        t->unit = QStringLiteral("test");
        owned.push_back(std::move(t));
        return owned.back().get();
    }

    // Appends, so the order of calls is the order in which the tests expect the elements. With
    // stored set, a property is expected only once assigned; without it, an untouched Count is
    // still written as 0.
    static void add(RemotableType* cls, const QString& name, TypeRef type, ElementFlags flags = {},
                    bool stored = false, const QString& itemName = QString()) {
        cls->properties.append(PropertyInfo{name, type, flags, stored, itemName, false});
    }

    RemotableType* customer = nullptr;
    RemotableType* status = nullptr;
    RemotableType* lines = nullptr;
    RemotableType* tags = nullptr;
    RemotableType* order = nullptr;

    // Types are made before those that refer to them, because TypeRef::of is given the pointer's
    // value at that moment: customer before lines, and order last.
    Types() {
        customer = make(TypeKind::Class, QStringLiteral("Customer"), PartyNs);
        add(customer, QStringLiteral("Name"), TypeRef::scalar(TypeKind::String), ElementFlag::Optional, true);
        status = make(TypeKind::Enumeration, QStringLiteral("Status"), OrderNs);
        status->values = {QStringLiteral("Open"), QStringLiteral("Closed")};
        lines = make(TypeKind::Array, QStringLiteral("ArrayOfCustomer"), PartyNs);
        lines->itemType = TypeRef::of(customer);
        tags = make(TypeKind::Array, QStringLiteral("ArrayOfstring"), QStringLiteral("urn:test:arrays"));
        tags->itemType = TypeRef::scalar(TypeKind::String);

        order = make(TypeKind::Class, QStringLiteral("Order"), OrderNs);
        const ElementFlags optional = ElementFlag::Optional;
        add(order, QStringLiteral("Number"), TypeRef::scalar(TypeKind::String), optional, true);
        add(order, QStringLiteral("Note"), TypeRef::scalar(TypeKind::String), optional, true);
        add(order, QStringLiteral("Count"), TypeRef::scalar(TypeKind::Integer));
        add(order, QStringLiteral("Urgent"), TypeRef::scalar(TypeKind::Boolean));
        add(order, QStringLiteral("State"), TypeRef::of(status), optional, true);
        // Buyer and Seller share a type but not their flags: a nil Buyer can be written as a nil
        // element, a nil Seller can only be left out.
        add(order, QStringLiteral("Buyer"), TypeRef::of(customer), optional | ElementFlag::Nillable, true);
        add(order, QStringLiteral("Seller"), TypeRef::of(customer), optional);
        add(order, QStringLiteral("Placed"), TypeRef::scalar(TypeKind::DateTime), ElementFlag::Nillable);
        add(order, QStringLiteral("Amount"), TypeRef::scalar(TypeKind::Decimal), optional, true);
        add(order, QStringLiteral("Parties"), TypeRef::of(lines), optional, true);
        add(order, QStringLiteral("Tags"), TypeRef::of(tags), optional, true, QStringLiteral("tag"));
        add(order, QStringLiteral("Schema"), TypeRef::scalar(TypeKind::XmlDocument), optional, true);
    }
};

// One element of written XML: its depth below the root (the root is 0), local name,
// namespace, own text and whether it is marked nil.
struct Element {
    int depth;
    QString name;
    QString ns;
    QString text;
    bool nil;
    // The attribute's value as written, prefix included, such as xsd:int; empty when there is
    // none.
    QString xsiType;
};

inline QList<Element> elements(const QByteArray& xml) {
    QList<Element> found;
    QXmlStreamReader reader(xml);
    // Starts at -1 so that the root's start tag brings it to 0.
    int depth = -1;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            const auto attrs = reader.attributes();
            // Looked up by namespace, so the prefix the writer chose does not matter.
            const QString xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
            found.append({depth, reader.name().toString(), reader.namespaceUri().toString(), QString(),
                          attrs.value(xsi, QStringLiteral("nil")) == QLatin1String("true"),
                          attrs.value(xsi, QStringLiteral("type")).toString()});
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            // Goes to the element started last, which is the enclosing one as long as its text
            // comes before any child. Text may arrive in several pieces, hence the appending;
            // pieces of white space alone are dropped.
            found.last().text += reader.text();
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    // Depth -1 keeps the error out of childNames() but lets it show up in a comparison of the
    // whole list.
    if (reader.hasError())
        found.append({-1, QStringLiteral("XML error: ") + reader.errorString(), QString(), QString(), false,
                      QString()});
    return found;
}

// The names of the root's children, in order.
inline QStringList childNames(const QByteArray& xml) {
    QStringList names;
    for (const Element& e : elements(xml)) {
        if (e.depth == 1)
            names << e.name;
    }
    return names;
}

} // namespace kestu::soap::test
