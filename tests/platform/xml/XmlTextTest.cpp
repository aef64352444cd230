// The one rule for values in the XML the project writes, and the stream writer that keeps it.

#include "platform/xml/XmlText.h"
#include "platform/xml/XmlStreamWriter.h"

#include "support/XmlLint.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace kestu::xml;

namespace {

const QChar kReplaced(QChar::ReplacementCharacter);

QString units(std::initializer_list<char16_t> list) {
    QString text;
    for (const char16_t u : list)
        text += QChar(u);
    return text;
}

} // namespace

// What XML 1.0 cannot carry becomes U+FFFD, a character at a time (a whole surrogate pair is one
// character, and stays); markup and carriage returns become references.
TEST(XmlText, ReplacesWhatXmlCannotCarryAndEscapesMarkup) {
    const struct {
        QString given, legal, text, attribute;
        qsizetype firstIllegal;
    } cases[] = {
        {QStringLiteral("plain é"), QStringLiteral("plain é"), QStringLiteral("plain é"),
         QStringLiteral("plain é"), -1},
        {QStringLiteral("<&>\"'"), QStringLiteral("<&>\"'"), QStringLiteral("&lt;&amp;&gt;\"'"),
         QStringLiteral("&lt;&amp;&gt;&quot;&apos;"), -1},
        {QStringLiteral("a\tb\nc\rd"), QStringLiteral("a\tb\nc\rd"), QStringLiteral("a\tb\nc&#13;d"),
         QStringLiteral("a&#9;b&#10;c&#13;d"), -1},
        {units({u'a', 0, 0x1B, 7, 0x1F, 0x7F, 0x85}),
         units({u'a', 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x7F, 0x85}),
         units({u'a', 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x7F, 0x85}),
         units({u'a', 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x7F, 0x85}), 1},
        {units({0xD83D, 0xDE00, 0xD800, u'x', 0xDC00}), units({0xD83D, 0xDE00, 0xFFFD, u'x', 0xFFFD}),
         units({0xD83D, 0xDE00, 0xFFFD, u'x', 0xFFFD}), units({0xD83D, 0xDE00, 0xFFFD, u'x', 0xFFFD}), 2},
        {units({0xDE00, 0xD83D}), QString(2, kReplaced), QString(2, kReplaced), QString(2, kReplaced), 0},
        {units({0xFFFD, 0xFFFE, 0xFFFF}), QString(3, kReplaced), QString(3, kReplaced), QString(3, kReplaced),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute.toStdString());
        EXPECT_EQ(firstIllegal(c.given), c.firstIllegal);
        EXPECT_EQ(legalText(c.given), c.legal);
        EXPECT_EQ(escapedText(c.given), c.text);
        EXPECT_EQ(escapedAttribute(c.given), c.attribute);
    }
}

// Written through the stream writer, a namespace, an attribute, a text and a copied document that
// hold markup, white space and what XML cannot carry make a well-formed document, and read back as
// given (what XML cannot carry as U+FFFD).
TEST(XmlStreamWriter, WritesAWellFormedDocumentWhateverTheValuesHold) {
    const QString ns = QStringLiteral("urn:a&b<c>\"d'e\tf\ng&amp;");
    const QString other = units({u'u', u':', 0, 0x1B, 0xD800});
    const QString value = QStringLiteral("<&>\"'\t\r\n]]>") + units({7, 0xFFFF});
    const QString held =
        QStringLiteral("<h:x xmlns:h=\"urn:h&amp;&#9;\" h:a=\"&lt;&#13;\">&amp;&#13;<y/></h:x>");

    QByteArray out;
    {
        StreamWriter xml(&out);
        xml.writeStartDocument();
        xml.writeNamespace(ns, QStringLiteral("p"));
        xml.writeStartElement(ns, QStringLiteral("root"));
        xml.writeAttribute(QStringLiteral("plain"), value);
        xml.writeAttribute(other, QStringLiteral("qualified"), value);
        xml.writeEmptyElement(other, QStringLiteral("empty"));
        xml.writeStartElement(ns, QStringLiteral("text"));
        xml.writeCharacters(value);
        xml.writeEndElement();
        QXmlStreamReader copied(held);
        while (!copied.atEnd()) {
            copied.readNext();
            if (!copied.isStartDocument() && !copied.isEndDocument())
                xml.writeCurrentToken(copied);
        }
        xml.writeEndElement();
        xml.writeEndDocument();
    }
    EXPECT_EQ(kestu::test::xmllintErrors(out), "") << out.toStdString();

    const QString legalOther = legalText(other);
    const QString legalValue = legalText(value);
    QXmlStreamReader reader(out);
    QStringList seen;
    QString text; // the characters since the last tag, which a reference may split
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters()) {
            text += reader.text();
            continue;
        }
        if (!text.isEmpty())
            seen << text;
        text.clear();
        if (reader.isStartElement()) {
            QString line = reader.namespaceUri().toString() + u'|' + reader.name().toString();
            for (const auto& attribute : reader.attributes())
                line += u' ' + attribute.namespaceUri().toString() + u'|' + attribute.name().toString() +
                        u'=' + attribute.value().toString();
            seen << line;
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(seen, (QStringList{
                        ns + QStringLiteral("|root |plain=") + legalValue + u' ' + legalOther +
                            QStringLiteral("|qualified=") + legalValue,
                        legalOther + QStringLiteral("|empty"),
                        ns + QStringLiteral("|text"),
                        legalValue,
                        QStringLiteral("urn:h&\t|x urn:h&\t|a=<\r"),
                        QStringLiteral("&\r"),
                        QStringLiteral("|y"),
                    }));
}
