/*
 * Turns the text of a colour into 8-bit channels. Text that starts with '#' goes to fromHex, which
 * reads the digits into one number and takes its channels apart according to how many digits there
 * were. Other text is reduced to a lower-case name without spaces and looked up by binary search
 * in a constant table. Both ways build their result from a 0xAARRGGBB number, except the
 * three-digit form, and both return an empty optional for text they cannot read, so a caller can
 * tell that from black.
 */
#include "Colour.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace kestu::report {

namespace {

// The table of these must stay sorted by `name` in byte order, since the lookup is a binary
// search: an entry out of place could make itself or others impossible to find. A new name must be
// in lower case and without spaces, because the wanted name is brought to that form before it is
// compared.
struct NamedColour {
    const char* name;
    // Alpha is in the top byte, so an opaque colour needs the leading ff; "transparent" is the one
    // entry with alpha 0.
    std::uint32_t argb;
};

// The SVG colour names, in alphabetical order, with their colours as 0xAARRGGBB.
constexpr NamedColour kNamedColours[] = {
    {"aliceblue", 0xfff0f8ff},
    {"antiquewhite", 0xfffaebd7},
    {"aqua", 0xff00ffff},
    {"aquamarine", 0xff7fffd4},
    {"azure", 0xfff0ffff},
    {"beige", 0xfff5f5dc},
    {"bisque", 0xffffe4c4},
    {"black", 0xff000000},
    {"blanchedalmond", 0xffffebcd},
    {"blue", 0xff0000ff},
    {"blueviolet", 0xff8a2be2},
    {"brown", 0xffa52a2a},
    {"burlywood", 0xffdeb887},
    {"cadetblue", 0xff5f9ea0},
    {"chartreuse", 0xff7fff00},
    {"chocolate", 0xffd2691e},
    {"coral", 0xffff7f50},
    {"cornflowerblue", 0xff6495ed},
    {"cornsilk", 0xfffff8dc},
    {"crimson", 0xffdc143c},
    {"cyan", 0xff00ffff},
    {"darkblue", 0xff00008b},
    {"darkcyan", 0xff008b8b},
    {"darkgoldenrod", 0xffb8860b},
    {"darkgray", 0xffa9a9a9},
    {"darkgreen", 0xff006400},
    {"darkgrey", 0xffa9a9a9},
    {"darkkhaki", 0xffbdb76b},
    {"darkmagenta", 0xff8b008b},
    {"darkolivegreen", 0xff556b2f},
    {"darkorange", 0xffff8c00},
    {"darkorchid", 0xff9932cc},
    {"darkred", 0xff8b0000},
    {"darksalmon", 0xffe9967a},
    {"darkseagreen", 0xff8fbc8f},
    {"darkslateblue", 0xff483d8b},
    {"darkslategray", 0xff2f4f4f},
    {"darkslategrey", 0xff2f4f4f},
    {"darkturquoise", 0xff00ced1},
    {"darkviolet", 0xff9400d3},
    {"deeppink", 0xffff1493},
    {"deepskyblue", 0xff00bfff},
    {"dimgray", 0xff696969},
    {"dimgrey", 0xff696969},
    {"dodgerblue", 0xff1e90ff},
    {"firebrick", 0xffb22222},
    {"floralwhite", 0xfffffaf0},
    {"forestgreen", 0xff228b22},
    {"fuchsia", 0xffff00ff},
    {"gainsboro", 0xffdcdcdc},
    {"ghostwhite", 0xfff8f8ff},
    {"gold", 0xffffd700},
    {"goldenrod", 0xffdaa520},
    {"gray", 0xff808080},
    {"green", 0xff008000},
    {"greenyellow", 0xffadff2f},
    {"grey", 0xff808080},
    {"honeydew", 0xfff0fff0},
    {"hotpink", 0xffff69b4},
    {"indianred", 0xffcd5c5c},
    {"indigo", 0xff4b0082},
    {"ivory", 0xfffffff0},
    {"khaki", 0xfff0e68c},
    {"lavender", 0xffe6e6fa},
    {"lavenderblush", 0xfffff0f5},
    {"lawngreen", 0xff7cfc00},
    {"lemonchiffon", 0xfffffacd},
    {"lightblue", 0xffadd8e6},
    {"lightcoral", 0xfff08080},
    {"lightcyan", 0xffe0ffff},
    {"lightgoldenrodyellow", 0xfffafad2},
    {"lightgray", 0xffd3d3d3},
    {"lightgreen", 0xff90ee90},
    {"lightgrey", 0xffd3d3d3},
    {"lightpink", 0xffffb6c1},
    {"lightsalmon", 0xffffa07a},
    {"lightseagreen", 0xff20b2aa},
    {"lightskyblue", 0xff87cefa},
    {"lightslategray", 0xff778899},
    {"lightslategrey", 0xff778899},
    {"lightsteelblue", 0xffb0c4de},
    {"lightyellow", 0xffffffe0},
    {"lime", 0xff00ff00},
    {"limegreen", 0xff32cd32},
    {"linen", 0xfffaf0e6},
    {"magenta", 0xffff00ff},
    {"maroon", 0xff800000},
    {"mediumaquamarine", 0xff66cdaa},
    {"mediumblue", 0xff0000cd},
    {"mediumorchid", 0xffba55d3},
    {"mediumpurple", 0xff9370db},
    {"mediumseagreen", 0xff3cb371},
    {"mediumslateblue", 0xff7b68ee},
    {"mediumspringgreen", 0xff00fa9a},
    {"mediumturquoise", 0xff48d1cc},
    {"mediumvioletred", 0xffc71585},
    {"midnightblue", 0xff191970},
    {"mintcream", 0xfff5fffa},
    {"mistyrose", 0xffffe4e1},
    {"moccasin", 0xffffe4b5},
    {"navajowhite", 0xffffdead},
    {"navy", 0xff000080},
    {"oldlace", 0xfffdf5e6},
    {"olive", 0xff808000},
    {"olivedrab", 0xff6b8e23},
    {"orange", 0xffffa500},
    {"orangered", 0xffff4500},
    {"orchid", 0xffda70d6},
    {"palegoldenrod", 0xffeee8aa},
    {"palegreen", 0xff98fb98},
    {"paleturquoise", 0xffafeeee},
    {"palevioletred", 0xffdb7093},
    {"papayawhip", 0xffffefd5},
    {"peachpuff", 0xffffdab9},
    {"peru", 0xffcd853f},
    {"pink", 0xffffc0cb},
    {"plum", 0xffdda0dd},
    {"powderblue", 0xffb0e0e6},
    {"purple", 0xff800080},
    {"red", 0xffff0000},
    {"rosybrown", 0xffbc8f8f},
    {"royalblue", 0xff4169e1},
    {"saddlebrown", 0xff8b4513},
    {"salmon", 0xfffa8072},
    {"sandybrown", 0xfff4a460},
    {"seagreen", 0xff2e8b57},
    {"seashell", 0xfffff5ee},
    {"sienna", 0xffa0522d},
    {"silver", 0xffc0c0c0},
    {"skyblue", 0xff87ceeb},
    {"slateblue", 0xff6a5acd},
    {"slategray", 0xff708090},
    {"slategrey", 0xff708090},
    {"snow", 0xfffffafa},
    {"springgreen", 0xff00ff7f},
    {"steelblue", 0xff4682b4},
    {"tan", 0xffd2b48c},
    {"teal", 0xff008080},
    {"thistle", 0xffd8bfd8},
    {"tomato", 0xffff6347},
    {"transparent", 0x00000000},
    {"turquoise", 0xff40e0d0},
    {"violet", 0xffee82ee},
    {"wheat", 0xfff5deb3},
    {"white", 0xffffffff},
    {"whitesmoke", 0xfff5f5f5},
    {"yellow", 0xffffff00},
    {"yellowgreen", 0xff9acd32},
};

// The narrowing casts keep just the low byte of each shifted value. The order changes on the way:
// alpha is first in the number but last in Colour, so 0xffffa500 becomes red 255, green 165, blue
// 0, alpha 255.
Colour fromArgb(std::uint32_t argb) {
    return {std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb), std::uint8_t(argb >> 24)};
}

// Gives -1 for a character that is no hexadecimal digit, which fromHex takes as a refusal of the
// whole text.
int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// `digits` comes without the '#'. An empty view passes the loop untouched and is refused by the
// switch for its length.
std::optional<Colour> fromHex(QStringView digits) {
    std::uint32_t value = 0;
    for (const QChar c : digits) {
        const int digit = hexDigit(c.unicode());
        if (digit < 0)
            return std::nullopt;
        // More than eight digits push the first ones out of the 32 bits, which is harmless for an
        // unsigned number, as the switch refuses that length anyway.
        value = value << 4 | std::uint32_t(digit);
    }
    // The length has to decide, not the value: "#000" and "#00000000" both give 0, yet the first
    // is opaque black and the second fully transparent.
    switch (digits.size()) {
    case 3: { // each digit doubled
        // Multiplying by 0x11 repeats a digit in both halves of the byte, so 0xf becomes 0xff and
        // full intensity is reached. "#f80" gives 255, 136 and 0.
        const auto channel = [value](int shift) {
            return std::uint8_t(((value >> shift) & 0xf) * 0x11);
        };
        return Colour{channel(8), channel(4), channel(0), 255};
    }
    case 6:
        // Six digits carry no alpha, so it is set to opaque here; without it the colour would come
        // out transparent.
        return fromArgb(0xff000000u | value);
    case 8:
        // With eight digits alpha comes first: "#80ff0000" is red with alpha 128.
        return fromArgb(value);
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<Colour> Colour::fromString(QStringView text) {
    if (text.startsWith(u'#'))
        return fromHex(text.mid(1));
    QByteArray name;
    for (const QChar c : text) {
        if (c == u' ')
            continue;
        // Tested before lower-casing, because some characters outside ASCII have an ASCII lower
        // case (the Kelvin sign becomes 'k') and would otherwise pass as letters. It also keeps
        // the cast to char below from losing bits.
        if (c.unicode() > 0x7f)
            return std::nullopt;
        name += char(c.toLower().unicode());
    }
    // Finds the first entry that is not less than the name. " Light Gray" arrives here as
    // "lightgray" and gives 211 in all three channels.
    const auto* found = std::lower_bound(std::begin(kNamedColours), std::end(kNamedColours), name,
                                         [](const NamedColour& entry, const QByteArray& wanted) {
                                             // The same byte order as the table is sorted in.
                                             return std::strcmp(entry.name, wanted.constData()) < 0;
                                         });
    // The search also stops at a near neighbour: "grean" stops at "green", so equality must be
    // checked. The end test comes first, since there is no entry to read there.
    if (found == std::end(kNamedColours) || name != found->name)
        return std::nullopt;
    return fromArgb(found->argb);
}

} // namespace kestu::report
