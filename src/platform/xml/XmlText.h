#pragma once

// What a value becomes in the XML the project writes, one rule for every writer (the contracts'
// messages, samples and service descriptions, the documents' XMP packets):
//
// - a character XML 1.0 cannot carry at all - a C0 control other than tab, line feed and carriage
//   return, half of a surrogate pair, U+FFFE or U+FFFF - is written as the replacement character
//   U+FFFD, so that the document stays readable and shows that something was there;
// - markup characters are written as references, and a carriage return too (a reader would turn a
//   raw one, or CR LF, into a line feed), so that every other text reads back as it was.
//
// Values that must arrive exactly (a request's arguments) are refused earlier, where they are
// given: firstIllegal() finds what this rule would replace.

#include <QString>

namespace kestu::xml {

// Whether XML 1.0 allows the character (a code point, not a UTF-16 unit).
bool isXmlChar(char32_t c);

// The index of the first UTF-16 unit of text that XML cannot carry, or -1 when there is none.
qsizetype firstIllegal(const QString& text);

// The text with every character XML cannot carry replaced by U+FFFD.
QString legalText(const QString& text);

// The text as element content: & < > and carriage returns as references, after legalText().
QString escapedText(const QString& text);

// The text as a quoted attribute value: as escapedText(), and quotes, apostrophes, tabs and line
// feeds as references too (a reader would turn raw white space into spaces).
QString escapedAttribute(const QString& text);

} // namespace kestu::xml
