/*
 * Passes each call on to one QXmlStreamWriter after cleaning its values by the rules of XmlText.
 * Characters XML cannot carry are replaced in text and attribute values, and namespace URIs are
 * brought to the one form the writer needs. Elements, attributes and declarations all take their
 * URI through uri(), because the writer finds a prefix by comparing URIs and one spelled
 * differently would get a new prefix. Tokens copied from a reader take the same path for start
 * tags and plain text; the other kinds are handed on as read.
 */
#include "XmlStreamWriter.h"

#include "XmlText.h"

#include <QByteArray>
#include <QXmlStreamReader>

namespace kestu::xml {

namespace {

// Whether QXmlStreamWriter escapes the URI of a namespace declaration itself. Qt up to 6.4 does
// not; a release that does would otherwise write the escaped form escaped again.
bool qtEscapesNamespaceUris() {
    // Found out once, on the first call, from the bytes the running Qt library produces, so no
    // version number has to be compared.
    static const bool escapes = [] {
        QByteArray out;
        QXmlStreamWriter probe(&out);
        probe.writeNamespace(QStringLiteral("urn:a&b"), QStringLiteral("p"));
        // A declaration reaches the buffer only together with an element, so one has to be written
        // before looking.
        probe.writeEmptyElement(QStringLiteral("urn:a&b"), QStringLiteral("e"));
        return out.contains("urn:a&amp;b");
    }();
    return escapes;
}

} // namespace

StreamWriter::StreamWriter(QByteArray* out)
    : m_xml(out) {}

// QXmlStreamWriter uses a namespace URI only to look its prefix up and to write the declaration,
// so the declaration's escaped form can stand for the URI in every call.
QString StreamWriter::uri(const QString& namespaceUri) {
    // With a Qt that writes the URI as it is, "urn:a&b" goes in as "urn:a&amp;b"; with one that
    // escapes, only illegal characters are replaced here.
    return qtEscapesNamespaceUris() ? legalText(namespaceUri) : escapedAttribute(namespaceUri);
}

void StreamWriter::writeNamespace(const QString& namespaceUri, const QString& prefix) {
    m_xml.writeNamespace(uri(namespaceUri), prefix);
}

void StreamWriter::writeStartElement(const QString& namespaceUri, const QString& name) {
    m_xml.writeStartElement(uri(namespaceUri), name);
}

void StreamWriter::writeEmptyElement(const QString& namespaceUri, const QString& name) {
    m_xml.writeEmptyElement(uri(namespaceUri), name);
}

void StreamWriter::writeAttribute(const QString& name, const QString& value) {
    m_xml.writeAttribute(name, legalText(value));
}

void StreamWriter::writeAttribute(const QString& namespaceUri, const QString& name, const QString& value) {
    m_xml.writeAttribute(uri(namespaceUri), name, legalText(value));
}

void StreamWriter::writeCharacters(const QString& text) {
    const QString legal = legalText(text);
    qsizetype from = 0;
    // Cuts the text at each carriage return and writes that as a reference: "a\r\nb" goes out as
    // "a", then "&#13;", then "\nb". Text without one is written whole by the last call.
    for (qsizetype cr = legal.indexOf(u'\r'); cr >= 0; cr = legal.indexOf(u'\r', from)) {
        m_xml.writeCharacters(legal.mid(from, cr - from));
        m_xml.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    m_xml.writeCharacters(legal.mid(from));
}

void StreamWriter::writeCurrentToken(const QXmlStreamReader& reader) {
    switch (reader.tokenType()) {
    case QXmlStreamReader::StartElement:
        writeStartElement(reader.namespaceUri().toString(), reader.name().toString());
        // Declarations go before the attributes, so that an attribute's namespace finds its
        // declared prefix instead of a generated one.
        for (const QXmlStreamNamespaceDeclaration& declaration : reader.namespaceDeclarations())
            writeNamespace(declaration.namespaceUri().toString(), declaration.prefix().toString());
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            if (attribute.namespaceUri().isEmpty())
                writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            else
                writeAttribute(attribute.namespaceUri().toString(), attribute.name().toString(),
                               attribute.value().toString());
        }
        break;
    case QXmlStreamReader::EndElement:
        writeEndElement();
        break;
    case QXmlStreamReader::Characters:
        if (reader.isCDATA())
            m_xml.writeCDATA(reader.text().toString());
        else
            writeCharacters(reader.text().toString());
        break;
    case QXmlStreamReader::Comment:
        m_xml.writeComment(reader.text().toString());
        break;
    case QXmlStreamReader::ProcessingInstruction:
        m_xml.writeProcessingInstruction(reader.processingInstructionTarget().toString(),
                                         reader.processingInstructionData().toString());
        break;
    case QXmlStreamReader::EntityReference:
        m_xml.writeEntityReference(reader.name().toString());
        break;
    case QXmlStreamReader::DTD:
        m_xml.writeDTD(reader.text().toString());
        break;
    // The start and end of a document, and an invalid or absent token, write nothing, so the
    // caller has to check the reader for errors itself.
    default:
        break;
    }
}

} // namespace kestu::xml
