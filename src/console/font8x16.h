#pragma once
// The 8x16 glyphs of code page 437 for the text modes where the platform
// draws its own pixels (the browser's canvas), from a PSF console font.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

struct Font8x16 {
    // glyph[code][row]: bit 7 is the leftmost pixel of the row.
    std::array<std::array<std::uint8_t, 16>, 256> glyph{};
    std::array<bool, 256> present{};  // false: the font has no glyph for this code page 437 byte
};

// Parses an uncompressed PSF1 or PSF2 font of 8x16 glyphs with a Unicode
// table, as parseFont8x8 does the 8x8 ones; nothing when the bytes are no
// such font or are damaged.
std::optional<Font8x16> parseFont8x16(std::span<const std::uint8_t> psf);

// Takes the glyphs the font lacks from another of the same design: no one
// console font has all 256 of the PC's shapes.
void fillMissingGlyphs(Font8x16& font, const Font8x16& fallback);
