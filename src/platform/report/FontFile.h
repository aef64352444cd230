#pragma once

// The installed font file a layout font is drawn with (see Fonts::substitute), read with
// HarfBuzz: its glyphs, their advances and the figures a PDF font descriptor needs, and a subset
// of it holding only the glyphs a document uses, for embedding. Glyph ids are those of the file;
// a subset keeps them, so a document can name glyphs by their ids in the file.

#include "ReportLayout.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <set>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace kestu::report {

class FontFile {
public:
    // The file for a layout font, opened on first use and kept for the life of the process.
    // Throws DeviceError when no installed font can stand in for it.
    static const FontFile& forFont(const FontDescription& font);
    // The file of an installed font holding `c`, near the given one, for text the font lacks;
    // null when no installed font has it.
    static const FontFile* fallback(const FontDescription& font, char32_t c);

    struct Glyph {
        const FontFile* file;
        uint32_t id;
    };
    // The glyph a character of a text in `font` is drawn with: the font's own; a tab as a blank;
    // another installed font's for a character the font lacks (control characters never look
    // further); else the replacement character U+FFFD's, found the same way; the font's missing
    // glyph only when no font has that.
    static Glyph glyphFor(const FontDescription& font, char32_t c) {
        return glyphFor(forFont(font), font, c);
    }
    // The same with the font's file at hand.
    static Glyph glyphFor(const FontFile& primary, const FontDescription& font, char32_t c);

    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;
    ~FontFile();

    const QString& path() const { return m_path; }
    const QByteArray& postScriptName() const { return m_postScriptName; }

    // 0 (the missing glyph) when the font has no glyph for `c`.
    uint32_t glyph(char32_t c) const;
    // In units of the em square.
    int advance(uint32_t glyph) const;
    int unitsPerEm() const { return m_unitsPerEm; }

    // Font descriptor figures, in units of the em square.
    int ascender() const { return m_ascender; }
    int descender() const { return m_descender; } // below the baseline: negative
    int capHeight() const { return m_capHeight; }
    int lineGap() const { return m_lineGap; }
    double italicAngle() const { return m_italicAngle; }
    int underlinePosition() const { return m_underlinePosition; } // below the baseline: negative
    int underlineThickness() const { return m_underlineThickness; }
    const int* boundingBox() const { return m_box; } // x min, y min, x max, y max
    bool fixedPitch() const { return m_fixedPitch; }
    bool serif() const { return m_serif; }
    bool italic() const { return m_italic; }
    bool bold() const { return m_bold; }

    // The file cut down to `glyphs` (and what they are built from), with the glyph ids kept and
    // no hinting; throws DeviceError when the font cannot be cut. `widening` (units of the em
    // square) is added to every glyph's advance: the same outlines, spaced out by that much.
    QByteArray subset(const std::set<uint32_t>& glyphs, int widening = 0) const;

private:
    FontFile(const QString& path, unsigned index);

    QString m_path;
    hb_blob_t* m_blob = nullptr;
    hb_face_t* m_face = nullptr;
    hb_font_t* m_font = nullptr;
    QByteArray m_postScriptName;
    int m_unitsPerEm = 1000;
    int m_ascender = 0, m_descender = 0, m_capHeight = 0, m_lineGap = 0;
    double m_italicAngle = 0;
    int m_underlinePosition = 0, m_underlineThickness = 0;
    int m_box[4] = {0, 0, 0, 0};
    bool m_fixedPitch = false, m_serif = false, m_italic = false, m_bold = false;
};

} // namespace kestu::report
