#pragma once

// The fonts of one PDF document: each font file used gets a resource name and an object number
// on first use and remembers the glyphs drawn with it (and the text they stand for); at the end
// each is written as a composite font naming glyphs by their ids, with a subset of the file
// embedded, the glyph widths and a map back to the text for search and copy. A letter-spaced
// variant of a file (every glyph's advance widened by the same amount) is a font of its own.

#include "PdfObjects.h"
#include "platform/report/FontFile.h"

#include <QByteArray>
#include <cstdint>
#include <deque>
#include <map>

namespace kestu::report::pdfwrite {

class FontSet {
public:
    struct Font {
        const FontFile* file = nullptr;
        int widening = 0;    // units of the em square added to every glyph's advance
        QByteArray resource; // "/F1"
        int id = 0;
        std::map<uint32_t, char32_t> glyphs; // glyph id -> the character it was drawn for
    };

    explicit FontSet(ObjectWriter& writer)
        : m_writer(writer) {}

    // The font stays where it is for the life of the set.
    Font& use(const FontFile& file, int widening = 0);
    // The /Font entries of a resource dictionary.
    QByteArray resources() const;
    // Writes every font used.
    void writeAll();

private:
    void write(const Font& font);

    ObjectWriter& m_writer;
    std::deque<Font> m_fonts;
};

} // namespace kestu::report::pdfwrite
