#pragma once

// A colour of a layout and of a laid-out page, in 8-bit channels: what the PDF writer writes and
// what the painting devices hand to their painters. Plain data, so that a document can be written
// without Qt's GUI module.

#include <QStringView>
#include <cstdint>
#include <optional>

namespace kestu::report {

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;

    static constexpr Colour black() { return {0, 0, 0, 255}; }
    static constexpr Colour white() { return {255, 255, 255, 255}; }

    // A colour as layouts write it, as Qt's colours read it: "#RGB", "#RRGGBB" or "#AARRGGBB" in
    // hexadecimal digits, or one of the SVG colour names ("black", "lightgray", "transparent", …),
    // in any case and with spaces ignored. Empty for anything else.
    static std::optional<Colour> fromString(QStringView text);

    bool operator==(const Colour&) const = default;
};

} // namespace kestu::report
