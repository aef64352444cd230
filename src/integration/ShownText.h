#pragma once

// Values and keys from the settings or a request, as the contracts' one-line messages show them:
// never a raw control character on the terminal. Control characters (C0, DEL and C1) are written
// as escapes (\n, \r, \t, \x1b, \x85), and so are the bidirectional overrides, the line and
// paragraph separators and what no text may hold (halves of surrogate pairs, U+FFFE, U+FFFF:
// \u202e, \ud800); every other character as it is, backslashes too, so that text shown once
// shows the same when shown again.

#include <QByteArray>
#include <QString>

namespace kestu::integration {

QString shownText(const QString& text);

// Bytes that should be UTF-8 text: each byte that is not part of a well-formed UTF-8 sequence as
// \xNN, the rest as shownText() shows it.
QString shownBytes(const QByteArray& bytes);

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF).
bool isUtf8(const QByteArray& bytes);

} // namespace kestu::integration
