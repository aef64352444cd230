#include "PrintableText.h"

namespace kestu::system {

namespace {

bool isBlank(char16_t u) {
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n';
}

// Escapes the control characters of text.
void escape(QString& out, QChar c) {
    const char16_t u = c.unicode();
    if (u == u'\n')
        out += QStringLiteral("\\n");
    else if (u == u'\r')
        out += QStringLiteral("\\r");
    else if (u == u'\t')
        out += QStringLiteral("\\t");
    else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
        out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
    else if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x2028 || u == 0x2029 ||
             c.isSurrogate() || u == 0xFFFE || u == 0xFFFF)
        out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
    else
        out += c;
}

} // namespace

QString printable(const QString& text, LineBreaks lineBreaks) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (lineBreaks == LineBreaks::Folded && isBlank(text[i].unicode())) {
            // A run of blanks with a line break or a tab in it (a message's next line, indented)
            // becomes one space, none at either end; spaces alone stay as they are, a file
            // name's double space included.
            qsizetype end = i;
            bool folds = false;
            while (end < text.size() && isBlank(text[end].unicode())) {
                folds = folds || text[end] != u' ';
                ++end;
            }
            if (!folds)
                out += text.mid(i, end - i);
            else if (i > 0 && end < text.size())
                out += u' ';
            i = end;
            continue;
        }
        // A character beyond the first plane passes whole; half of one is what no text may hold.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text.mid(i, 2);
            i += 2;
            continue;
        }
        escape(out, text[i]);
        ++i;
    }
    return lineBreaks == LineBreaks::Folded ? out.trimmed() : out;
}

} // namespace kestu::system
