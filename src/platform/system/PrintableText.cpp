#include "PrintableText.h"

namespace kestu::system {

QString printable(const QString& text, LineBreaks lineBreaks) {
    QString in = text;
    if (lineBreaks == LineBreaks::Folded)
        in = in.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
                 .replace(u'\r', u' ')
                 .replace(u'\n', u' ')
                 .simplified();
    QString out;
    out.reserve(in.size());
    for (const QChar c : std::as_const(in)) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace kestu::system
