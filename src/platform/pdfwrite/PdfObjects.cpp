/*
 * Turns numbers, strings and objects into PDF syntax and assembles the file in one buffer.
 * ObjectWriter hands out object numbers first and notes each object's byte offset when it is
 * written, so objects may refer to one another in any order. finish() turns the offsets into the
 * cross-reference table and gives the buffer away, which ends the writer's use.
 */
#include "PdfObjects.h"

#include "platform/report/Device.h"

#include <QCryptographicHash>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <zlib.h>

namespace kestu::report::pdfwrite {

// Writes plain decimals without an exponent, which PDF does not allow, and drops trailing zeros:
// with two decimals 12.5 stays 12.5 and 3 loses its ".00".
void appendNumber(QByteArray& out, double value, int decimals) {
    static constexpr double powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    decimals = std::clamp(decimals, 0, 6);
    const double scale = powers[decimals];
    double rounded = std::round(value * scale) / scale;
    // Also catches negative zero, so -0.001 at two decimals gives 0 and not -0; infinities and NaN
    // become 0 too.
    if (rounded == 0 || !std::isfinite(rounded))
        rounded = 0;
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        out += '0';
        return;
    }
    const char* last = end;
    // Without decimals there is no point to stop at, and stripping zeros would turn 100 into 1.
    if (decimals > 0) {
        while (last[-1] == '0')
            --last;
        if (last[-1] == '.')
            --last;
    }
    out.append(buffer, last - buffer);
}

QByteArray textString(const QString& text) {
    bool plain = true;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            plain = false;
    QByteArray out;
    if (plain) {
        appendLiteral(out, text.toLatin1());
        return out;
    }
    // Anything beyond printable ASCII goes out as UTF-16 in hexadecimal behind a byte order mark,
    // four digits a unit: "São" gives <FEFF005300E3006F>.
    out = "<FEFF";
    for (const QChar c : text)
        out += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    out += '>';
    return out;
}

void appendLiteral(QByteArray& out, const QByteArray& bytes) {
    out += '(';
    for (const char c : bytes) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        // A bare carriage return inside a literal would be read back as a line feed.
        if (c == '\r') {
            out += "\\r";
            continue;
        }
        out += c;
    }
    out += ')';
}

QByteArray deflated(const QByteArray& bytes) {
    // Holds the buffer's capacity going in and the compressed length coming out, to which the
    // array is then cut.
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(bytes.constData()), uLong(bytes.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw DeviceError("Cannot compress a PDF stream");
    out.resize(qsizetype(size));
    return out;
}

ObjectWriter::ObjectWriter() {
    // The comment's high bytes tell transfer programs the file is binary.
    m_out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    m_offsets.push_back(0); // object 0 heads the free list
}

int ObjectWriter::reserve() {
    // Zero means "not written yet"; no object can really start there, as the header comes first.
    m_offsets.push_back(0);
    return int(m_offsets.size() - 1);
}

void ObjectWriter::writeObject(int id, const QByteArray& body) {
    m_offsets[size_t(id)] = m_out.size();
    m_out += QByteArray::number(id);
    m_out += " 0 obj\n";
    m_out += body;
    m_out += "\nendobj\n";
}

void ObjectWriter::writeStream(int id, const QByteArray& dictionary, const QByteArray& data) {
    // Compressed before the buffer is touched, so a failure leaves no half-written object behind.
    const QByteArray packed = deflated(data);
    m_offsets[size_t(id)] = m_out.size();
    m_out += QByteArray::number(id);
    m_out += " 0 obj\n<<";
    m_out += dictionary;
    m_out += "/Filter/FlateDecode/Length ";
    m_out += QByteArray::number(packed.size());
    m_out += ">>\nstream\n";
    m_out += packed;
    // The newline before endstream is not counted in /Length.
    m_out += "\nendstream\nendobj\n";
}

void ObjectWriter::writePlainStream(int id, const QByteArray& dictionary, const QByteArray& data) {
    m_offsets[size_t(id)] = m_out.size();
    m_out += QByteArray::number(id);
    m_out += " 0 obj\n<<";
    m_out += dictionary;
    m_out += "/Length ";
    m_out += QByteArray::number(data.size());
    m_out += ">>\nstream\n";
    m_out += data;
    m_out += "\nendstream\nendobj\n";
}

QByteArray ObjectWriter::finish(int catalog, int info) {
    // A number reserved but never written becomes a null object, so every table entry points to a
    // real one.
    for (size_t id = 1; id < m_offsets.size(); ++id)
        if (m_offsets[id] == 0)
            writeObject(int(id), "null");
    // Hashing the content so far, rather than a time or a random value, gives the same document
    // the same ID.
    const QByteArray id = QCryptographicHash::hash(m_out, QCryptographicHash::Md5).toHex().toUpper();
    const qsizetype table = m_out.size();
    m_out += "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size())) + "\n0000000000 65535 f \n";
    for (size_t k = 1; k < m_offsets.size(); ++k) {
        // Each entry must be exactly 20 bytes, since readers find it by position: offset 1234
        // gives 0000001234, followed by ten fixed bytes.
        m_out += QByteArray::number(m_offsets[k]).rightJustified(10, '0');
        m_out += " 00000 n \n";
    }
    m_out += "trailer\n<</Size " + QByteArray::number(qsizetype(m_offsets.size())) + "/Root " +
             QByteArray::number(catalog) + " 0 R/Info " + QByteArray::number(info) + " 0 R/ID[<" + id + "><" +
             id + ">]>>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return std::move(m_out);
}

} // namespace kestu::report::pdfwrite
