#pragma once

// The stream writer every XML document of the project is written with: QXmlStreamWriter's calls,
// each value written by the rule of XmlText.h. QXmlStreamWriter alone writes a namespace URI into
// its declaration as it is (an ampersand or a quote in a configured namespace makes the document
// unreadable), and a character XML cannot carry makes it stop in the middle of a document.
//
// Namespaces are named by their URIs, as with QXmlStreamWriter; a document written only through
// this class is well-formed whatever values it holds (element and attribute names are the
// caller's, and must be names).

#include <QString>
#include <QXmlStreamWriter>

class QByteArray;
class QXmlStreamReader;

namespace kestu::xml {

class StreamWriter {
public:
    explicit StreamWriter(QByteArray* out);

    void setAutoFormatting(bool on) { m_xml.setAutoFormatting(on); }
    void setAutoFormattingIndent(int spaces) { m_xml.setAutoFormattingIndent(spaces); }

    void writeStartDocument() { m_xml.writeStartDocument(); }
    void writeEndDocument() { m_xml.writeEndDocument(); }

    // Declared on the next element started, or on the current one while it has no content yet.
    void writeNamespace(const QString& namespaceUri, const QString& prefix);

    void writeStartElement(const QString& name) { m_xml.writeStartElement(name); }
    void writeStartElement(const QString& namespaceUri, const QString& name);
    void writeEmptyElement(const QString& name) { m_xml.writeEmptyElement(name); }
    void writeEmptyElement(const QString& namespaceUri, const QString& name);
    void writeEndElement() { m_xml.writeEndElement(); }

    void writeAttribute(const QString& name, const QString& value);
    void writeAttribute(const QString& namespaceUri, const QString& name, const QString& value);

    // The text as the element's content; it reads back as given when XML can carry it (see
    // XmlText.h).
    void writeCharacters(const QString& text);

    // Copies the reader's current token (not the start or end of its document), as
    // QXmlStreamWriter::writeCurrentToken does.
    void writeCurrentToken(const QXmlStreamReader& reader);

private:
    // The namespace URI as this writer's QXmlStreamWriter takes it.
    static QString uri(const QString& namespaceUri);

    QXmlStreamWriter m_xml;
};

} // namespace kestu::xml
