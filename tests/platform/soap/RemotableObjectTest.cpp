/*
 * Checks how an object described at run time by a RemotableType owns what is put into it, notes
 * which properties were assigned, and refuses values its declaration does not allow. For
 * ownership, tracked objects write a line to a shared Log from their destructors, after asking a
 * callback whether the order still points to them. The sequence of lines gives the order of
 * freeing, and a suffix on a line shows a reference cleared too late. The Log must therefore
 * outlive every tracked object. The other tests work through the setters alone.
 */
#include "SoapFixture.h"

#include "platform/soap/RemotableObject.h"
#include "platform/soap/XSDateTime.h"
#include "platform/soap/XSDecimal.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kestu::soap;
using namespace kestu::soap::test;

namespace {

// Records its own destruction, and whether the object that held it still pointed to it at
// that moment (it must not: the reference is cleared before the object is freed).
struct Log {
    // One entry per destroyed object, in the order the destructors ran.
    QStringList events;
};

// A customer that reports its own end. The tag tells several of them apart, and the callback may
// be null for one that no order holds.
class TrackedCustomer : public RemotableObject {
public:
    TrackedCustomer(const RemotableType* cls, Log* log, QString tag,
                    std::function<bool(const void*)> stillHeld)
        : RemotableObject(cls)
        , m_log(log)
        , m_tag(std::move(tag))
        , m_stillHeld(std::move(stillHeld)) {}
    // The null test comes first because calling an empty std::function throws, and an exception
    // leaving a destructor ends the program.
    ~TrackedCustomer() override {
        m_log->events << m_tag + (m_stillHeld && m_stillHeld(this) ? QStringLiteral(" (still referenced)")
                                                                   : QString());
    }

private:
    Log* m_log;
    QString m_tag;
    std::function<bool(const void*)> m_stillHeld;
};

// The same tracking for a date wrapper, so that freeing is also checked for an object that is not
// a plain RemotableObject. Its callback is called without a null test, so one must be given.
class TrackedDate : public XSDateTime {
public:
    TrackedDate(Log* log, std::function<bool(const void*)> stillHeld)
        : XSDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC))
        , m_log(log)
        , m_stillHeld(std::move(stillHeld)) {}
    ~TrackedDate() override {
        m_log->events << QStringLiteral("date") +
                             (m_stillHeld(this) ? QStringLiteral(" (still referenced)") : QString());
    }

private:
    Log* m_log;
    std::function<bool(const void*)> m_stillHeld;
};

} // namespace

TEST(RemotableObject, FreesWhatItHoldsInOrderClearingEachReferenceFirstAndNothingElse) {
    Types types;
    // Declared before the order and the outsider, so it is destroyed after them and their
    // destructors can still write to it.
    Log log;
    auto order = std::make_unique<RemotableObject>(types.order);
    // The callbacks go through this raw pointer because reset() empties the unique_ptr before it
    // deletes the object, and they run during that deletion.
    const RemotableObject* o = order.get();
    // Builds a callback for one property. The name is captured by value, since the callback is
    // called long after this call has returned. It compares addresses only and reads nothing from
    // the object being destroyed.
    auto heldAs = [o](const QString& property) {
        return [o, property](const void* self) {
            return o->object(property) == self;
        };
    };
    // An array property has no single reference to compare, so the whole list is searched; an item
    // must have left the list before it is freed.
    auto heldInParties = [o](const void* self) {
        for (const auto& item : o->items(QStringLiteral("Parties"))) {
            if (item.get() == self)
                return true;
        }
        return false;
    };

    order->setObject(
        QStringLiteral("Buyer"),
        std::make_unique<TrackedCustomer>(types.customer, &log, QStringLiteral("buyer"), heldAs("Buyer")));
    order->setObject(
        QStringLiteral("Seller"),
        std::make_unique<TrackedCustomer>(types.customer, &log, QStringLiteral("seller"), heldAs("Seller")));
    order->setObject(QStringLiteral("Placed"), std::make_unique<TrackedDate>(&log, heldAs("Placed")));
    order->appendItem(
        QStringLiteral("Parties"),
        std::make_unique<TrackedCustomer>(types.customer, &log, QStringLiteral("party 0"), heldInParties));
    order->appendItem(
        QStringLiteral("Parties"),
        std::make_unique<TrackedCustomer>(types.customer, &log, QStringLiteral("party 1"), heldInParties));

    // Replacing a held object frees the one it held, at once.
    order->setObject(QStringLiteral("Seller"),
                     std::make_unique<TrackedCustomer>(types.customer, &log, QStringLiteral("seller 2"),
                                                       heldAs("Seller")));
    // No suffix on the entry means that Seller had already let go of the old object when its
    // destructor ran.
    EXPECT_EQ(log.events, QStringList{QStringLiteral("seller")});

    // An object nobody handed over is not the order's to free.
    TrackedCustomer outsider(types.customer, &log, QStringLiteral("outsider"), nullptr);
    // Drops the entry from the replacement, so the next check sees only what destroying the order
    // frees.
    log.events.clear();
    order.reset();
    // "seller 2" was assigned last and still comes second, so freeing does not follow the time of
    // assignment. The outsider is absent because it lives until the end of the test.
    EXPECT_EQ(log.events,
              (QStringList{QStringLiteral("buyer"), QStringLiteral("seller 2"), QStringLiteral("date"),
                           QStringLiteral("party 0"), QStringLiteral("party 1")}));
}

TEST(RemotableObject, AssignedFlagFollowsEveryKindOfAssignment) {
    Types types;
    RemotableObject order(types.order);
    for (const PropertyInfo& p : order.properties())
        EXPECT_FALSE(order.isAssigned(p.name)) << p.name.toStdString();

    // A null string, a null object and an emptied list leave nothing to see in the property, yet
    // each counts as an assignment; the flag records the call, not the content.
    order.setValue(QStringLiteral("Note"), QString());
    order.setObject(QStringLiteral("Buyer"), nullptr);
    order.clearItems(QStringLiteral("Parties"));
    order.setScalarItems(QStringLiteral("Tags"), {QStringLiteral("a")});
    for (const char* name : {"Note", "Buyer", "Parties", "Tags"})
        EXPECT_TRUE(order.isAssigned(QString::fromLatin1(name))) << name;
    // Assigning other properties leaves this one's flag alone.
    EXPECT_FALSE(order.isAssigned(QStringLiteral("Number")));
}

TEST(RemotableObject, RejectsAssignmentsTheDeclarationDoesNotAllow) {
    Types types;
    // A class unrelated to the customer that Buyer and Parties accept, used by the two wrong-class
    // cases.
    RemotableType* other = types.make(TypeKind::Class, QStringLiteral("Other"), OrderNs);
    const std::vector<std::pair<const char*, std::function<void(RemotableObject&)>>> cases = {
        {"unknown property",
         [](RemotableObject& o) {
             o.setValue(QStringLiteral("Nope"), QStringLiteral("x"));
         }},
        {"text into an integer",
         [](RemotableObject& o) {
             // The text reads as a number but is not converted; the type of the value itself has
             // to fit.
             o.setValue(QStringLiteral("Count"), QStringLiteral("1"));
         }},
        {"integer beyond 32 bits",
         [](RemotableObject& o) {
             // 1 << 31 is 2147483648, one more than the largest signed 32-bit value, 2147483647.
             o.setValue(QStringLiteral("Count"), qint64(1) << 31);
         }},
        {"number into a Boolean",
         [](RemotableObject& o) {
             o.setValue(QStringLiteral("Urgent"), 1);
         }},
        {"undeclared enumeration value",
         [](RemotableObject& o) {
             o.setValue(QStringLiteral("State"), QStringLiteral("Lost"));
         }},
        {"scalar into an object property",
         [](RemotableObject& o) {
             o.setValue(QStringLiteral("Buyer"), QStringLiteral("x"));
         }},
        {"object of another class",
         [other](RemotableObject& o) {
             o.setObject(QStringLiteral("Buyer"), std::make_unique<RemotableObject>(other));
         }},
        {"decimal wrapper as a date",
         [](RemotableObject& o) {
             o.setObject(QStringLiteral("Placed"), std::make_unique<XSDecimal>(QStringLiteral("1")));
         }},
        {"item of another class",
         [other](RemotableObject& o) {
             o.appendItem(QStringLiteral("Parties"), std::make_unique<RemotableObject>(other));
         }},
        {"number among string items",
         [](RemotableObject& o) {
             // The first item is valid, so one wrong item is enough to refuse the list.
             o.setScalarItems(QStringLiteral("Tags"), {QStringLiteral("a"), 2});
         }},
        {"text that is not XML",
         [](RemotableObject& o) {
             o.setValue(QStringLiteral("Schema"), QStringLiteral("<a><b></a>"));
         }},
        {"XML with two roots",
         [](RemotableObject& o) {
             o.setValue(QStringLiteral("Schema"), QStringLiteral("<a/><b/>"));
         }},
        {"XML with a DTD",
         [](RemotableObject& o) {
             // Apart from the DTD this is well-formed with a single root, so the refusal comes
             // from the DTD.
             o.setValue(QStringLiteral("Schema"),
                        QStringLiteral("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"));
         }},
    };
    for (const auto& [what, assign] : cases) {
        // A new order for each case, so no earlier attempt can affect the next.
        RemotableObject order(types.order);
        EXPECT_THROW(assign(order), std::invalid_argument) << what;
    }
    EXPECT_THROW(RemotableObject{types.status}, std::invalid_argument) << "enumeration is not a data class";
}
