// Contract objects holding hostile strings are written as well-formed XML in both styles, and a
// text that XML can carry reads back exactly.

#include "FuzzMain.h"

#include "platform/soap/RemotableObject.h"
#include "platform/soap/SoapFixture.h"
#include "platform/soap/XmlWriter.h"

#include <QXmlStreamReader>

namespace {

// Characters an XML 1.0 document can hold (as text or as a reference).
bool xmlCharacters(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text[i].unicode();
        // A surrogate pair is two UTF-16 units but one character, so both are stepped over
        // together. A half left without its partner falls through to the test below and makes the
        // text one XML cannot hold.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (text[i].isSurrogate() || c == 0xFFFE || c == 0xFFFF || (c < 0x20 && c != 9 && c != 10 && c != 13))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kestu::soap;
    // Missing parts come back from value() as empty strings, so an input of any shape still fills
    // the order.
    const QStringList parts = kestu::fuzz::text(data, size).split(u'\x1f');
    const QString note = parts.value(0), name = parts.value(1), tag = parts.value(2);
    test::Types types;
    RemotableObject order(types.order);
    order.setValue(QStringLiteral("Note"), note);
    order.setValue(QStringLiteral("Number"), name);
    auto customer = std::make_unique<RemotableObject>(types.customer);
    customer->setValue(QStringLiteral("Name"), name);
    order.appendItem(QStringLiteral("Parties"), std::move(customer));
    order.setScalarItems(QStringLiteral("Tags"), {tag, note});
    for (const Style style : {Style::Document, Style::Rpc}) {
        const QByteArray xml = XmlWriter::write(order, style);
        QXmlStreamReader reader(xml);
        QString noteRead;
        // True only between the start of a Note element and the next tag. The reader may hand over
        // one text in several pieces, so they are appended rather than assigned.
        bool inNote = false;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement())
                inNote = reader.name() == QLatin1String("Note");
            else if (reader.isCharacters() && inNote)
                noteRead += reader.text();
            else if (reader.isEndElement())
                inNote = false;
        }
        if (reader.hasError())
            kestu::fuzz::finding("the writer made XML that does not read", QString::fromUtf8(xml));
        // A note with characters outside XML only has to leave the document well-formed; any other
        // must come back unit for unit. That includes a carriage return, which a parser turns into
        // a line feed unless it was written as a reference.
        if (xmlCharacters(note) && noteRead != note)
            kestu::fuzz::finding("a text did not read back", QString::fromUtf8(xml));
    }
    return 0;
}
