#pragma once

// Values and keys from the settings or a request, as the contracts' one-line messages show them:
// never a raw control character on the terminal (system::printable(), line breaks shown as \n).

#include "platform/system/PrintableText.h"

#include <QByteArray>
#include <QString>

namespace kestu::integration {

inline QString shownText(const QString& text) {
    return system::printable(text, system::LineBreaks::Shown);
}

// Bytes that should be UTF-8 text: each byte that is not part of a well-formed UTF-8 sequence as
// \xNN, the rest as shownText() shows it.
QString shownBytes(const QByteArray& bytes);

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF).
bool isUtf8(const QByteArray& bytes);

} // namespace kestu::integration
