/*
 * Finds the installed file that stands in for a font description, reads its metrics through
 * HarfBuzz and cuts out the glyphs a document uses. forFont tries a list of known paths before
 * asking fontconfig; glyphFor goes from that primary font to a fallback holding the character, and
 * from there to the replacement character. Opened files stay in function-level caches until the
 * program ends, so the references and pointers handed out remain valid. Those caches have no lock,
 * so lookups must not run on several threads at once. Metrics are in font units.
 */
#include "FontFile.h"

#include "Device.h"
#include "Fonts.h"

#include <QFile>
#include <deque>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <map>
#include <memory>
#include <utility>

namespace kestu::report {

namespace {

// Big-endian fields of an OpenType table.
class Table {
public:
    // The array of five takes a literal of exactly four letters and its ending zero. HarfBuzz
    // answers an absent table with an empty blob, so reads from it give 0.
    Table(hb_face_t* face, const char (&tag)[5])
        : m_blob(hb_face_reference_table(face, HB_TAG(tag[0], tag[1], tag[2], tag[3]))) {
        m_data = hb_blob_get_data(m_blob, &m_size);
    }
    ~Table() { hb_blob_destroy(m_blob); }
    // The object holds one reference to the blob, and a copy would release it a second time.
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    bool has(unsigned offset, unsigned size) const { return offset + size <= m_size; }
    // A read past the end gives 0, so callers ask has() first where a missing field must be told
    // from a zero.
    unsigned u16(unsigned offset) const {
        if (!has(offset, 2))
            return 0;
        // The bytes go through uint8_t because char may be signed and would spread its sign bit.
        // 0x01 0xF4 gives 500.
        return unsigned(uint8_t(m_data[offset])) << 8 | uint8_t(m_data[offset + 1]);
    }
    // The narrowing brings back the sign: 0xFF38 becomes -200.
    int s16(unsigned offset) const { return int16_t(uint16_t(u16(offset))); }
    uint32_t u32(unsigned offset) const { return uint32_t(u16(offset)) << 16 | u16(offset + 2); }

private:
    hb_blob_t* m_blob;
    const char* m_data = nullptr;
    unsigned m_size = 0;
};

struct Located {
    QString path;
    // The face within a collection file; 0 for a file that holds a single font.
    unsigned index = 0;
};

// The caller owns the pattern and has to destroy it.
FcPattern* patternFor(const FontDescription& font) {
    FcPattern* pattern = FcPatternCreate();
    const QByteArray family = Fonts::substitute(font.family).toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, font.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, font.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    return pattern;
}

// Where the Debian packages of the layouts' stand-in families put their files (the metric-compatible
// Liberation families, newest package first, and DejaVu): found there, a font is opened without
// starting fontconfig, which reads its whole configuration and cache first.
std::optional<Located> knownFile(const FontDescription& font) {
    struct Family {
        const char* name;
        std::initializer_list<const char*> folders;
        const char* stem;
        const char* styles[4]; // regular, bold, italic, bold italic
    };
    static const Family families[] = {
        {"Liberation Sans",
         {"/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/"},
         "LiberationSans-",
         {"Regular", "Bold", "Italic", "BoldItalic"}},
        {"Liberation Serif",
         {"/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/"},
         "LiberationSerif-",
         {"Regular", "Bold", "Italic", "BoldItalic"}},
        {"Liberation Mono",
         {"/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/"},
         "LiberationMono-",
         {"Regular", "Bold", "Italic", "BoldItalic"}},
        {"DejaVu Sans",
         {"/usr/share/fonts/truetype/dejavu/"},
         "DejaVuSans",
         {"", "-Bold", "-Oblique", "-BoldOblique"}},
    };
    const QString family = Fonts::substitute(font.family);
    for (const Family& f : families) {
        if (family.compare(QLatin1String(f.name), Qt::CaseInsensitive) != 0)
            continue;
        // Bold counts 1 and italic 2, matching the order of the styles: bold italic is entry 3.
        const char* style = f.styles[(font.bold ? 1 : 0) + (font.italic ? 2 : 0)];
        // Folders are tried in order and the first that has the file wins. If none does, the empty
        // result sends forFont on to fontconfig.
        for (const char* folder : f.folders) {
            const QString path =
                QLatin1String(folder) + QLatin1String(f.stem) + QLatin1String(style) + QLatin1String(".ttf");
            if (QFile::exists(path))
                return Located{path, 0};
        }
    }
    return std::nullopt;
}

// Asks fontconfig, as the desktop does, for the installed file that stands in for `font`,
// optionally one holding the character `c`.
std::optional<Located> locate(const FontDescription& font, std::optional<char32_t> c = std::nullopt) {
    FcPattern* pattern = patternFor(font);
    FcCharSet* chars = nullptr;
    if (c) {
        chars = FcCharSetCreate();
        FcCharSetAddChar(chars, *c);
        FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    }
    // fontconfig needs both substitutions applied to the pattern before it is matched.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::optional<Located> found;
    FcChar8* file = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcCharSet* has = nullptr;
        // A match is the closest font, not necessarily one with the character, so its character
        // set is checked before the file is accepted.
        const bool holds = !c || (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
                                  FcCharSetHasChar(has, *c));
        // The file name belongs to the match, so it is copied before the match is destroyed.
        if (holds)
            found = Located{QFile::decodeName(reinterpret_cast<const char*>(file)), unsigned(index)};
    }
    if (match)
        FcPatternDestroy(match);
    if (chars)
        FcCharSetDestroy(chars);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

// Throws DeviceError when the file cannot be read or lacks the basic tables, so a finished object
// has a face and its metrics.
FontFile::FontFile(const QString& path, unsigned index)
    : m_path(path) {
    m_blob = hb_blob_create_from_file_or_fail(QFile::encodeName(path).constData());
    if (!m_blob)
        throw DeviceError(QStringLiteral("Cannot read the font file %1").arg(path).toStdString());
    m_face = hb_face_create(m_blob, index);
    m_unitsPerEm = int(hb_face_get_upem(m_face));
    m_font = hb_font_create(m_face);
    // With the scale equal to the units per em, HarfBuzz reports advances in font units, the same
    // measure as the table fields read below.
    hb_font_set_scale(m_font, m_unitsPerEm, m_unitsPerEm);

    const Table head(m_face, "head");
    const Table hhea(m_face, "hhea");
    const Table os2(m_face, "OS/2");
    const Table post(m_face, "post");
    // These lengths cover the fixed fields read from both tables below, so a zero there is a real
    // value and not a read past the end.
    if (!head.has(0, 54) || !hhea.has(0, 36) || m_unitsPerEm <= 0 || hb_face_get_glyph_count(m_face) == 0)
        throw DeviceError(QStringLiteral("Not a usable font file: %1").arg(path).toStdString());
    // The bounding box is four signed numbers in a row, at offsets 36 to 42.
    for (int k = 0; k < 4; ++k)
        m_box[k] = head.s16(36 + 2 * unsigned(k));
    const unsigned macStyle = head.u16(44);
    m_ascender = hhea.s16(4);
    m_descender = hhea.s16(6);
    m_lineGap = hhea.s16(8);
    // The capital height exists only from version 2 of this table on; for older fonts the ascender
    // takes its place.
    m_capHeight = os2.has(88, 2) && os2.u16(0) >= 2 ? os2.s16(88) : m_ascender;
    // The high byte is the family class, and 1 to 7 count as serif: 0x0500 gives 5 and does,
    // 0x0802 gives 8 and does not.
    m_serif = os2.has(30, 2) && ((os2.s16(30) >> 8) & 0xff) >= 1 && ((os2.s16(30) >> 8) & 0xff) <= 7;
    m_bold = (macStyle & 1) != 0;
    m_italic = (macStyle & 2) != 0;
    // Without this table the angle, underline and pitch fields keep their initial values.
    if (post.has(0, 16)) {
        // The angle is a signed 16.16 fixed-point number: 0xFFF40000 is -12 degrees.
        m_italicAngle = double(int32_t(post.u32(4))) / 65536.0;
        m_underlinePosition = post.s16(8);
        m_underlineThickness = post.s16(10);
        m_fixedPitch = post.u32(12) != 0;
    }

    char name[128];
    unsigned size = sizeof name;
    // On return the size is the number of bytes written, without the ending zero; a name longer
    // than the buffer is cut to 127 bytes.
    if (hb_ot_name_get_utf8(m_face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name) > 0)
        m_postScriptName = QByteArray(name, int(size));
    // A PDF name holds no blanks, delimiters or number signs.
    QByteArray clean;
    // A name such as "My Font(1)" becomes "MyFont1"; if nothing is left, "Font" is used, so the
    // name is not empty.
    for (const char ch : m_postScriptName)
        if (ch > ' ' && ch < 127 && !QByteArray("()<>[]{}/%#").contains(ch))
            clean += ch;
    m_postScriptName = clean.isEmpty() ? QByteArray("Font") : clean;
}

FontFile::~FontFile() {
    hb_font_destroy(m_font);
    hb_face_destroy(m_face);
    hb_blob_destroy(m_blob);
}

const FontFile& FontFile::forFont(const FontDescription& font) {
    // Reports use a handful of fonts; a short list beats hashing. Files are shared between
    // descriptions that differ only in size or underline.
    static std::deque<std::pair<FontDescription, const FontFile*>> known;
    static std::map<std::pair<QString, unsigned>, std::unique_ptr<FontFile>> files;
    FontDescription key = font;
    // Size and underline do not affect which file is chosen, so 9 and 12 point of the same font
    // share one entry.
    key.pointSize = 0;
    key.underline = false;
    for (const auto& [description, file] : known)
        if (description == key)
            return *file;
    std::optional<Located> found = knownFile(key);
    if (!found)
        found = locate(key);
    if (!found)
        throw DeviceError(
            QStringLiteral("No installed font stands in for %1").arg(font.family).toStdString());
    // Different descriptions can lead to the same file and index, and then share one object. The
    // map owns it, while the list above only points to it.
    auto& slot = files[{found->path, found->index}];
    // If opening throws, the slot stays empty and the description is not listed, so the next call
    // tries again.
    if (!slot)
        slot.reset(new FontFile(found->path, found->index));
    known.emplace_back(key, slot.get());
    return *slot;
}

// Returns null when no installed font has the character. That answer is cached too, so a missing
// character costs one search.
const FontFile* FontFile::fallback(const FontDescription& font, char32_t c) {
    static std::map<std::pair<QString, char32_t>, std::unique_ptr<FontFile>> files;
    FontDescription key = font;
    key.pointSize = 0;
    key.underline = false;
    const QString id = QStringLiteral("%1|%2|%3").arg(key.family).arg(key.bold).arg(key.italic);
    auto it = files.find({id, c});
    if (it != files.end())
        return it->second.get();
    const std::optional<Located> found = locate(key, c);
    std::unique_ptr<FontFile> file;
    if (found) {
        file.reset(new FontFile(found->path, found->index));
        // The file's own character map has the last word: if it gives no glyph, the font is
        // dropped despite what fontconfig reported.
        if (file->glyph(c) == 0)
            file.reset();
    }
    return files.emplace(std::pair{id, c}, std::move(file)).first->second.get();
}

// The result names the font along with the glyph, since an id means nothing in another font. The
// call repeats itself at most once, for the replacement character; if that is missing too, glyph 0
// of the primary font is the end of the line.
FontFile::Glyph FontFile::glyphFor(const FontFile& primary, const FontDescription& font, char32_t c) {
    if (c == u'\t')
        c = u' ';
    if (const uint32_t id = primary.glyph(c))
        return {&primary, id};
    // Control characters skip the fallback search and go straight to the replacement character.
    if (c >= 0x20 && c != 0x7f)
        if (const FontFile* other = fallback(font, c))
            return {other, other->glyph(c)};
    // What no font draws shows as the replacement character: the reader sees that something was
    // there, and an archive document (PDF/A) may never show the missing glyph.
    if (c != 0xfffd)
        return glyphFor(primary, font, 0xfffd);
    return {&primary, 0};
}

// 0 means that the font lacks the character, as glyph 0 is the one OpenType reserves for missing
// glyphs.
uint32_t FontFile::glyph(char32_t c) const {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(m_font, c, &glyph) ? glyph : 0;
}

// In font units: 500 in a font of 1000 units per em is 5 points wide at 10 points.
int FontFile::advance(uint32_t glyph) const {
    return int(hb_font_get_glyph_h_advance(m_font, glyph));
}

namespace {

// The face with every glyph's advance (the horizontal metrics, and the figures of the horizontal
// header that follow from them) widened by `units`; its other tables as they are. Null when the
// metrics are not as OpenType lays them out.
hb_face_t* widened(hb_face_t* face, int units) {
    constexpr hb_tag_t hhea = HB_TAG('h', 'h', 'e', 'a'), hmtx = HB_TAG('h', 'm', 't', 'x');
    const auto tableOf = [face](hb_tag_t tag) {
        hb_blob_t* blob = hb_face_reference_table(face, tag);
        unsigned size = 0;
        const char* data = hb_blob_get_data(blob, &size);
        // Copies the bytes, because the blob is released before they are used and the copy gets
        // changed.
        QByteArray bytes(data, qsizetype(size));
        hb_blob_destroy(blob);
        return bytes;
    };
    const auto u16 = [](const QByteArray& b, qsizetype at) {
        return unsigned(uint8_t(b[at])) << 8 | uint8_t(b[at + 1]);
    };
    const auto add = [&](QByteArray& b, qsizetype at, int amount) {
        // Adding modulo 65536 makes negative amounts work as well: 500 widened by -20 gives 480.
        const unsigned value = (u16(b, at) + unsigned(amount)) & 0xffff;
        b[at] = char(value >> 8);
        b[at + 1] = char(value & 0xff);
    };
    QByteArray header = tableOf(hhea), metrics = tableOf(hmtx);
    if (header.size() < 36)
        return nullptr;
    const unsigned longMetrics = u16(header, 34);
    // A long metric is four bytes, the advance followed by the left bearing, so steps of four
    // reach the advances and leave the bearings alone.
    if (longMetrics == 0 || metrics.size() < qsizetype(longMetrics) * 4)
        return nullptr;
    // Glyphs past the long metrics take the last one's advance: widening those widens them all.
    for (unsigned k = 0; k < longMetrics; ++k)
        add(metrics, qsizetype(k) * 4, units);
    add(header, 10, units); // advanceWidthMax
    // The outlines stay as they are, so the extra width ends up on their right side.
    add(header, 14, units); // minRightSideBearing

    hb_face_t* builder = hb_face_builder_create();
    hb_tag_t tags[64];
    unsigned start = 0, count = 0;
    bool metricsCopied = false;
    do {
        // Set to the room in the array before each call and returned as the number of tags stored.
        // Fewer than 64 ends the loop; a face with exactly 64 tables takes one more round that
        // yields none.
        count = 64;
        hb_face_get_table_tags(face, start, &count, tags);
        for (unsigned k = 0; k < count; ++k) {
            const QByteArray* changed = tags[k] == hhea ? &header : tags[k] == hmtx ? &metrics : nullptr;
            // Changed tables are duplicated since they live in locals that end with this function;
            // the others are shared by reference.
            hb_blob_t* blob = changed ? hb_blob_create(changed->constData(), unsigned(changed->size()),
                                                       HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr)
                                      : hb_face_reference_table(face, tags[k]);
            metricsCopied |= tags[k] == hmtx;
            hb_face_builder_add_table(builder, tags[k], blob);
            // The builder keeps its own reference, so this one is released at once.
            hb_blob_destroy(blob);
        }
        start += count;
    } while (count == 64);
    if (!metricsCopied) {
        hb_face_destroy(builder);
        return nullptr;
    }
    return builder;
}

} // namespace

// Returns a complete font file with the given glyphs and, if the widening is not 0, with advances
// changed by that many font units. The FontFile itself stays unchanged.
QByteArray FontFile::subset(const std::set<uint32_t>& glyphs, int widening) const {
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input)
        throw DeviceError("Out of memory cutting a font");
    hb_set_t* keep = hb_subset_input_glyph_set(input);
    // Glyph 0 is kept in any case, since a font needs its missing glyph.
    hb_set_add(keep, 0);
    for (const uint32_t g : glyphs)
        hb_set_add(keep, g);
    // A PDF reader takes the glyphs by id: the character map, the layout tables and the names
    // are of no use to it.
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : {"GSUB", "GPOS", "GDEF", "kern", "name", "cmap", "hdmx", "VDMX", "LTSH", "gasp",
                            "DSIG", "FFTM", "morx", "feat", "prop", "vhea", "vmtx", "BASE", "JSTF", "MATH"})
        hb_set_add(drop, HB_TAG(tag[0], tag[1], tag[2], tag[3]));
    // Keeping the ids means that glyph numbers already written into the document still fit the cut
    // font.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    hb_face_t* cut = hb_subset_or_fail(m_face, input);
    hb_subset_input_destroy(input);
    if (cut && widening != 0) {
        // The cut's tables are listed only once it is a font file.
        hb_blob_t* file = hb_face_reference_blob(cut);
        hb_face_t* read = hb_face_create(file, 0);
        hb_face_t* spaced = widened(read, widening);
        hb_face_destroy(read);
        hb_blob_destroy(file);
        hb_face_destroy(cut);
        // The widened face takes the place of the first cut, which is already released. It may be
        // null, and the check below covers that along with a failed cut.
        cut = spaced;
    }
    if (!cut)
        throw DeviceError(QStringLiteral("Cannot embed the font %1").arg(m_path).toStdString());
    hb_blob_t* blob = hb_face_reference_blob(cut);
    unsigned size = 0;
    const char* data = hb_blob_get_data(blob, &size);
    // The bytes belong to the blob, so they are copied out before it is destroyed.
    QByteArray bytes(data, qsizetype(size));
    hb_blob_destroy(blob);
    hb_face_destroy(cut);
    return bytes;
}

} // namespace kestu::report
