#pragma once
// The console fonts built into the web program: the bytes of the system's
// PSF files, uncompressed at build time.

#include <cstdint>
#include <span>

// 8x16 glyphs for the text modes.
std::span<const std::uint8_t> textFontPsf();
// 8x8 glyphs for the 320x200 mode, the terminal program's font.
std::span<const std::uint8_t> graphicsFontPsf();
