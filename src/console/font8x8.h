#pragma once
// The 8x8 glyphs of code page 437 for the 320x200 graphics mode, read at run
// time from a PSF console font that carries a Unicode table.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct Font8x8 {
    // glyph[code][row]: bit 7 is the leftmost pixel of the row.
    std::array<std::array<std::uint8_t, 8>, 256> glyph{};
    std::array<bool, 256> present{};  // false: the font has no glyph for this code page 437 byte
};

// Reads a PSF1 or PSF2 font, plain or gzip-compressed, of 8x8 glyphs with a
// Unicode table, and maps each code page 437 byte through its Unicode value.
std::optional<Font8x8> loadFont8x8(const std::string& path);

// The first usable 8x8 font in the system's console font folders, or nothing.
std::optional<Font8x8> loadSystemFont8x8();
