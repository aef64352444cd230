#pragma once

#include <QString>

namespace kestu::system {

// How printable() writes a line break.
enum class LineBreaks {
    Folded, // a space: a database's multi-line message reads as one line
    Shown,  // \n or \r: a value quoted as the user typed it
};

// Text from outside (a file name, a settings key or value, an argument, a database's message) made
// fit for one line on a terminal: every control character is written as an escape - ESC as \x1b,
// BEL as \x07, a tab as \t, the C1 controls and the bidirectional overrides likewise - so that it
// can neither move the cursor, recolour the terminal nor make the line read differently from
// what it holds; so is what no text may hold (half of a surrogate pair, U+FFFE, U+FFFF: \ud800).
// Folded, each line break or tab (with the blanks around it) becomes one space.
QString printable(const QString& text, LineBreaks lineBreaks = LineBreaks::Folded);

} // namespace kestu::system
