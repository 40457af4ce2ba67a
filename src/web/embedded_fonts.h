#pragma once
// The console fonts built into the web program: the bytes of the system's
// PSF files, uncompressed at build time.

#include <cstdint>
#include <span>

// 8x16 glyphs for the text modes, and the font of the same design that has
// the few the first lacks.
std::span<const std::uint8_t> textFontPsf();
std::span<const std::uint8_t> textFallbackFontPsf();
// 8x8 glyphs for the 320x200 mode, the terminal program's font.
std::span<const std::uint8_t> graphicsFontPsf();
