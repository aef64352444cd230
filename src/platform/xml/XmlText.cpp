/*
 * Decides which characters XML can carry and turns strings into legal or escaped text. The strings
 * are walked by code point, so a surrogate pair is judged and copied as one character, while a
 * lone half fails isXmlChar() and comes out as U+FFFD. No state is kept between calls.
 */
#include "XmlText.h"

namespace kestu::xml {

namespace {

// Calls visit(code point, first unit, units) for each character of text, a lone half of a
// surrogate pair as itself.
template <typename Visit> void forEachCharacter(const QString& text, Visit visit) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // U+1F600, stored as D83D DE00, is visited once with two units; a D83D alone is visited as
        // 0xD83D with one. The size check keeps a high half at the very end from reading past the
        // text.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text[i + 1]), i, 2);
            ++i;
        } else {
            visit(char32_t(c.unicode()), i, 1);
        }
    }
}

// Takes unescaped text only: "&amp;" would come out as "&amp;amp;".
QString escaped(const QString& text, bool attribute) {
    QString out;
    out.reserve(text.size());
    forEachCharacter(text, [&](char32_t c, qsizetype at, qsizetype units) {
        switch (c) {
        case u'&':
            out += QLatin1String("&amp;");
            return;
        case u'<':
            out += QLatin1String("&lt;");
            return;
        case u'>':
            out += QLatin1String("&gt;");
            return;
        case u'\r':
            out += QLatin1String("&#13;");
            return;
        default:
            break;
        }
        if (attribute) {
            switch (c) {
            case u'"':
                out += QLatin1String("&quot;");
                return;
            case u'\'':
                out += QLatin1String("&apos;");
                return;
            case u'\t':
                out += QLatin1String("&#9;");
                return;
            case u'\n':
                out += QLatin1String("&#10;");
                return;
            default:
                break;
            }
        }
        if (isXmlChar(c))
            out += QStringView(text).mid(at, units);
        else
            out += QChar(QChar::ReplacementCharacter);
    });
    return out;
}

} // namespace

bool isXmlChar(char32_t c) {
    if (c < 0x20)
        return c == u'\t' || c == u'\n' || c == u'\r';
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    // Only these two noncharacters are excluded; those of higher planes, such as U+1FFFE, are
    // allowed by XML.
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

qsizetype firstIllegal(const QString& text) {
    qsizetype found = -1;
    forEachCharacter(text, [&](char32_t c, qsizetype at, qsizetype) {
        // The walk cannot stop early, so the test on found keeps the first index when more illegal
        // characters follow.
        if (found < 0 && !isXmlChar(c))
            found = at;
    });
    return found;
}

QString legalText(const QString& text) {
    // Legal text is returned as the same shared string, without building a copy.
    if (firstIllegal(text) < 0)
        return text;
    QString out;
    out.reserve(text.size());
    forEachCharacter(text, [&](char32_t c, qsizetype at, qsizetype units) {
        if (isXmlChar(c))
            out += QStringView(text).mid(at, units);
        else
            out += QChar(QChar::ReplacementCharacter);
    });
    return out;
}

QString escapedText(const QString& text) {
    return escaped(text, false);
}

QString escapedAttribute(const QString& text) {
    return escaped(text, true);
}

} // namespace kestu::xml
