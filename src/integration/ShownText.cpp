/*
 * Splits bytes into well-formed UTF-8 sequences with one shared step, which returns a sequence's
 * length or 0. From that, one function makes text to show, escaping what does not fit, and the
 * other only answers yes or no.
 */
#include "integration/ShownText.h"

namespace kestu::integration {

namespace {

// The length of the well-formed UTF-8 sequence at bytes[at], or 0 when there is none.
qsizetype sequenceAt(const QByteArray& bytes, qsizetype at) {
    // Reading past the end gives 0, which is below every allowed second or later byte, so a
    // sequence cut off at the end fails the range tests.
    const auto byte = [&](qsizetype i) {
        return i < bytes.size() ? uchar(bytes[i]) : 0u;
    };
    const uint lead = byte(at);
    qsizetype length = 0;
    uint low = 0x80, high = 0xBF; // the range of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong below
        else if (lead == 0xED)
            high = 0x9F; // surrogates above
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // past U+10FFFF above
    } else {
        return 0;
    }
    // The bytes ED A0 80 fail here: lead ED lowers high to 9F, and A0 is above it.
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

QString shownBytes(const QByteArray& bytes) {
    QString out;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = sequenceAt(bytes, at);
        if (length == 0) {
            // Only one byte is skipped, so decoding resumes at the next: in 41 E9 42, E9 becomes
            // \xe9 and 42 is read afresh.
            out += QStringLiteral("\\x%1").arg(uint(uchar(bytes[at])), 2, 16, QLatin1Char('0'));
            ++at;
        } else {
            out += shownText(QString::fromUtf8(bytes.constData() + at, length));
            at += length;
        }
    }
    return out;
}

bool isUtf8(const QByteArray& bytes) {
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = sequenceAt(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

} // namespace kestu::integration
