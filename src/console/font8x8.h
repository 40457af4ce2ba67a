#pragma once
// The 8x8 glyphs of code page 437 for the 320x200 graphics mode, taken from
// the bytes of a PSF console font that carries a Unicode table. Where the
// bytes come from (a file of the system, a font built into the program) is
// the platform's business.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

struct Font8x8 {
    // glyph[code][row]: bit 7 is the leftmost pixel of the row.
    std::array<std::array<std::uint8_t, 8>, 256> glyph{};
    std::array<bool, 256> present{};  // false: the font has no glyph for this code page 437 byte
};

// Parses an uncompressed PSF1 or PSF2 font of 8x8 glyphs with a Unicode
// table, and maps each code page 437 byte through its Unicode value; nothing
// when the bytes are no such font or are damaged.
std::optional<Font8x8> parseFont8x8(std::span<const std::uint8_t> psf);
