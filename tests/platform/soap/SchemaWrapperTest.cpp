/*
 * Checks the schema wrappers both ways: what they write for values built in code, and which texts
 * they take. The two report bad input differently, and the checks follow that. XSDateTime::fromXml
 * gives back an empty optional for a text it refuses, while building either wrapper from an
 * unusable value throws std::invalid_argument.
 */
#include "platform/soap/XSDateTime.h"
#include "platform/soap/XSDecimal.h"

#include <gtest/gtest.h>

using namespace kestu::soap;

TEST(XSDateTime, WritesTheSchemaFormWithTheInstantsOffset) {
    const QDate day(2024, 3, 5);
    const struct {
        QDateTime value;
        const char* xml;
    } cases[] = {
        {QDateTime(day, QTime(14, 30, 0, 250), Qt::UTC), "2024-03-05T14:30:00.250Z"},
        {QDateTime(day, QTime(14, 30), Qt::OffsetFromUTC, -3 * 3600), "2024-03-05T14:30:00.000-03:00"},
        {QDateTime(day, QTime(0, 0), Qt::OffsetFromUTC, 5 * 3600 + 45 * 60), "2024-03-05T00:00:00.000+05:45"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XSDateTime(c.value).toXml(), QLatin1String(c.xml));
        const auto back = XSDateTime::fromXml(QLatin1String(c.xml));
        ASSERT_TRUE(back.has_value()) << c.xml;
        // Instants are compared rather than QDateTime values, so the time spec the parser picks
        // does not matter: 14:30 at -03:00 has to come back as 17:30 UTC.
        EXPECT_EQ(back->toMSecsSinceEpoch(), c.value.toMSecsSinceEpoch()) << c.xml;
    }
    // Local times carry their own offset, so the text never loses the instant.
    const QDateTime local(day, QTime(9, 0));
    EXPECT_EQ(XSDateTime::fromXml(XSDateTime(local).toXml())->toMSecsSinceEpoch(), local.toMSecsSinceEpoch());
    EXPECT_THROW(XSDateTime{QDateTime{}}, std::invalid_argument);
}

TEST(XSDateTime, ReadsOnlyTheSchemaForm) {
    for (const char* text : {"2024-13-01T00:00:00", "05/03/2024 14:30", "2024-03-05", "2024-03-05T25:00:00Z",
                             "2024-03-05T14:30:00+3"})
        EXPECT_FALSE(XSDateTime::fromXml(QLatin1String(text)).has_value()) << text;
    EXPECT_EQ(XSDateTime::fromXml(QStringLiteral("2024-03-05T14:30:00"))->time(), QTime(14, 30));
}

TEST(XSDecimal, KeepsExactDecimalTextAndRejectsOtherForms) {
    // Compared as text, so a leading plus, the trailing zero of -12.50 and a number of 28 digits,
    // more than a double can hold, all have to survive.
    for (const char* text : {"0", "-12.50", "+3", "1234567890123456789.000000001", ".5"})
        EXPECT_EQ(XSDecimal(QLatin1String(text)).toXml(), QLatin1String(text));
    for (const char* text : {"", "1e5", "1,5", "1.2.3", "12 ", "NaN", "-"})
        EXPECT_THROW(XSDecimal{QLatin1String(text)}, std::invalid_argument) << text;
}
