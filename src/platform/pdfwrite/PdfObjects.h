#pragma once

// The object layer of a PDF file: numbered objects written one after the other into memory,
// deflated streams, and the cross-reference table and trailer that close the file. The file's
// identifier is taken from its content, so the same objects give the same bytes.

#include <QByteArray>
#include <QString>
#include <vector>

namespace kestu::report::pdfwrite {

// Appends `value` with at most `decimals` decimals and no trailing zeros ("12.5", "-3", "0").
void appendNumber(QByteArray& out, double value, int decimals = 3);
// A text string: plain when it is printable ASCII, else UTF-16BE with a byte order mark.
QByteArray textString(const QString& text);
// A literal string of raw bytes, escaped.
void appendLiteral(QByteArray& out, const QByteArray& bytes);
// zlib-deflated bytes (the Flate filter).
QByteArray deflated(const QByteArray& bytes);

class ObjectWriter {
public:
    ObjectWriter();

    // A number for an object to be written later.
    int reserve();
    // Writes object `id` with the given body ("<< ... >>", "[ ... ]").
    void writeObject(int id, const QByteArray& body);
    // Writes object `id` as a deflated stream; `dictionary` holds the entries besides /Length and
    // /Filter, without the brackets.
    void writeStream(int id, const QByteArray& dictionary, const QByteArray& data);
    // The same, unfiltered: for data other programs read without a PDF decoder (the metadata).
    void writePlainStream(int id, const QByteArray& dictionary, const QByteArray& data);

    // Closes the file with the cross-reference table and the trailer, and hands over its bytes.
    QByteArray finish(int catalog, int info);

private:
    QByteArray m_out;
    std::vector<qsizetype> m_offsets; // by object number; 0 for reserved, not yet written
};

} // namespace kestu::report::pdfwrite
