/*
 * Collects the glyphs drawn with each font and writes each font out as a group of linked PDF
 * objects. While pages are laid out, use() hands out a font whose glyph map the caller fills;
 * after the last page resources() names the fonts and writeAll() embeds them. Text in the pages is
 * coded by glyph id, so the widths, the embedded subset and the map back to characters are all
 * keyed by that id.
 */
#include "PdfFontSet.h"

#include <QCryptographicHash>
#include <cmath>
#include <set>

namespace kestu::report::pdfwrite {

namespace {

// Widths and other figures are given in thousandths of the em square.
double perMille(const FontFile& file, int units) {
    // With 2048 units to the em, 1024 units give 500.
    return units * 1000.0 / file.unitsPerEm();
}

// A width as written: to a hundredth.
double written(double perMille) {
    return std::round(perMille * 100) / 100;
}

// A subset's name starts with six capitals that tell it from other subsets of the same font;
// they come from the glyphs it holds, so the same document gets the same name.
QByteArray subsetTag(const FontSet::Font& font) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(font.file->postScriptName());
    // Variants of one file that hold the same glyphs differ only in widening, so it has to enter
    // the hash to keep their names apart.
    if (font.widening != 0)
        hash.addData("+" + QByteArray::number(font.widening));
    // The map runs in ascending glyph order, so the order of drawing does not change the tag. The
    // comma keeps ids 1, 23 apart from 12, 3.
    for (const auto& [glyph, c] : font.glyphs)
        hash.addData(QByteArray::number(glyph) + ',');
    const QByteArray digest = hash.result();
    QByteArray tag;
    // The cast keeps the remainder from going negative where char is signed: a byte of 0xFF gives
    // 255 % 26 = 21, the letter V.
    for (int k = 0; k < 6; ++k)
        tag += char('A' + uint8_t(digest[k]) % 26);
    return tag + '+';
}

// Builds the /W array, in which a run of consecutive ids shares one bracket after its first id.
// Glyphs 3, 4 and 10 with widths 500, 600 and 250 give [3[500 600]10[250]]; a font without glyphs
// gives [].
QByteArray widths(const FontSet::Font& font) {
    QByteArray out = "[";
    // Stands for "no run open yet", so the first glyph starts a run without closing one.
    uint32_t next = UINT32_MAX;
    for (const auto& [glyph, c] : font.glyphs) {
        if (glyph != next) {
            if (next != UINT32_MAX)
                out += ']';
            out += QByteArray::number(glyph) + '[';
        } else {
            out += ' ';
        }
        // A widened glyph advances as far as the glyph and the widening did, each as written,
        // one after the other.
        double width = written(perMille(*font.file, font.file->advance(glyph)));
        // Rounding the sum instead could differ by a hundredth: with 2048 units to the em, an
        // advance of 1027 and a widening of 3 give 501.46 + 1.46 = 502.92, while 1030 units at
        // once give 502.93.
        if (font.widening != 0)
            width += written(perMille(*font.file, font.widening));
        appendNumber(out, width, 2);
        next = glyph + 1;
    }
    if (next != UINT32_MAX)
        out += ']';
    return out + ']';
}

void appendHex(QByteArray& out, uint32_t value, int digits) {
    out += '<';
    // The extra bit above the top digit keeps the leading zeros, and mid(1) drops it: 0x2A in 4
    // digits becomes 1002a, then 002A. The value must fit the digits. Eight digits need a shift by
    // 32, hence the 64-bit one.
    out += QByteArray::number(value | (1ull << (4 * digits)), 16).mid(1).toUpper();
    out += '>';
}

QByteArray toUnicode(const FontSet::Font& font) {
    QByteArray body = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                      "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    std::vector<std::pair<uint32_t, char32_t>> pairs;
    // Glyph 0 is the missing-glyph shape and stands for no text; an id above 0xFFFF does not fit
    // the two-byte codes.
    for (const auto& [glyph, c] : font.glyphs)
        if (glyph != 0 && glyph <= 0xffff)
            pairs.emplace_back(glyph, c);
    // A bfchar block holds at most 100 entries and starts with its count, so 250 pairs go out as
    // 100, 100 and 50.
    for (size_t from = 0; from < pairs.size(); from += 100) {
        const size_t to = std::min(pairs.size(), from + 100);
        body += QByteArray::number(qsizetype(to - from)) + " beginbfchar\n";
        for (size_t k = from; k < to; ++k) {
            appendHex(body, pairs[k].first, 4);
            char32_t c = pairs[k].second;
            // The map's text is UTF-16, so a character beyond 0xFFFF becomes a surrogate pair:
            // U+1F600 leaves 0xF600, which gives D83D and DE00, written <D83DDE00>.
            if (c > 0xffff) {
                c -= 0x10000;
                appendHex(body, (0xd800 + (c >> 10)) << 16 | (0xdc00 + (c & 0x3ff)), 8);
            } else {
                appendHex(body, c, 4);
            }
            body += '\n';
        }
        body += "endbfchar\n";
    }
    body += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
    return body;
}

} // namespace

// Finds a font by the address of its file and its widening, or adds one. Only the pointer is kept,
// so the file must outlive the set. The deque keeps earlier references valid as fonts are added.
FontSet::Font& FontSet::use(const FontFile& file, int widening) {
    for (Font& font : m_fonts)
        if (font.file == &file && font.widening == widening)
            return font;
    Font font;
    font.file = &file;
    font.widening = widening;
    font.resource = "/F" + QByteArray::number(qsizetype(m_fonts.size() + 1));
    // Reserved now so that resources() can name the font whether or not write() has run.
    font.id = m_writer.reserve();
    m_fonts.push_back(std::move(font));
    return m_fonts.back();
}

QByteArray FontSet::resources() const {
    QByteArray out;
    // No separator is needed between entries, since the slash of the next name ends the one
    // before: /F1 5 0 R/F2 9 0 R.
    for (const Font& font : m_fonts)
        out += font.resource + ' ' + QByteArray::number(font.id) + " 0 R";
    return out;
}

// Call it once, after the last page: a glyph recorded later would be missing from the subset, the
// widths and the text map.
void FontSet::writeAll() {
    for (const Font& font : m_fonts)
        write(font);
}

void FontSet::write(const Font& font) {
    const FontFile& file = *font.file;
    // Made once because the descriptor, the descendant font and the composite font must all carry
    // the same name.
    const QByteArray name = '/' + subsetTag(font) + file.postScriptName();
    std::set<uint32_t> glyphs;
    for (const auto& [glyph, c] : font.glyphs)
        glyphs.insert(glyph);

    const int fontFile = m_writer.reserve();
    const QByteArray subset = file.subset(glyphs, font.widening);
    // /Length1 is the size of the font before compression; writeStream() adds the compressed
    // length itself.
    m_writer.writeStream(fontFile, "/Length1 " + QByteArray::number(subset.size()), subset);

    QByteArray descriptor = "<</Type/FontDescriptor/FontName" + name + "/Flags ";
    // Symbolic: the glyphs are named by id, not by a standard encoding.
    int flags = 4;
    // The flags are bits that add up: an italic fixed-pitch font without serifs gets 4 + 1 + 64 =
    // 69.
    if (file.fixedPitch())
        flags |= 1;
    if (file.serif())
        flags |= 2;
    if (file.italic())
        flags |= 64;
    descriptor += QByteArray::number(flags) + "/FontBBox[";
    for (int k = 0; k < 4; ++k) {
        if (k)
            descriptor += ' ';
        appendNumber(descriptor, perMille(file, file.boundingBox()[k]), 0);
    }
    descriptor += "]/ItalicAngle ";
    appendNumber(descriptor, file.italicAngle(), 2);
    descriptor += "/Ascent ";
    appendNumber(descriptor, perMille(file, file.ascender()), 2);
    descriptor += "/Descent ";
    appendNumber(descriptor, perMille(file, file.descender()), 2);
    descriptor += "/CapHeight ";
    appendNumber(descriptor, perMille(file, file.capHeight()), 2);
    descriptor += file.bold() ? "/StemV 120" : "/StemV 80";
    descriptor += "/FontFile2 " + QByteArray::number(fontFile) + " 0 R>>";
    const int descriptorId = m_writer.reserve();
    m_writer.writeObject(descriptorId, descriptor);

    const int cidFont = m_writer.reserve();
    // The identity map takes each character id as a glyph id, so the subset has to keep the
    // numbering of the full font.
    m_writer.writeObject(cidFont, "<</Type/Font/Subtype/CIDFontType2/BaseFont" + name +
                                      "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
                                      "/FontDescriptor " +
                                      QByteArray::number(descriptorId) + " 0 R/CIDToGIDMap/Identity/W" +
                                      widths(font) + ">>");
    const int cmap = m_writer.reserve();
    m_writer.writeStream(cmap, {}, toUnicode(font));
    // Goes under the number reserved in use(), the one the page resources point to; the other
    // objects of the font are reached from here.
    m_writer.writeObject(font.id, "<</Type/Font/Subtype/Type0/BaseFont" + name +
                                      "/Encoding/Identity-H/DescendantFonts[" + QByteArray::number(cidFont) +
                                      " 0 R]/ToUnicode " + QByteArray::number(cmap) + " 0 R>>");
}

} // namespace kestu::report::pdfwrite
