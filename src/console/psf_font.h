#pragma once
// The PSF console font reader that the 8x8 and the 8x16 glyphs share: an
// uncompressed PSF1 or PSF2 font of 8-pixel-wide glyphs with a Unicode
// table, and the glyph of each code page 437 byte in it, found through the
// Unicode value of the byte.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// A code page 437 byte's glyph: the font's bitmap of it (one byte per row),
// or, with bitmap null, an empty glyph; present false: the font has none.
struct PsfGlyph {
    const std::uint8_t* bitmap = nullptr;
    bool present = false;
};

using CodePage437Glyphs = std::array<PsfGlyph, 256>;

// The glyphs of the PSF font in psf, whose glyphs must have glyphRows rows,
// indexed by code page 437 byte; their bitmaps point into psf. Nothing when
// the bytes are no such font or are damaged.
std::optional<CodePage437Glyphs> codePage437Glyphs(std::span<const std::uint8_t> psf, std::uint32_t glyphRows);

// A Font8x8 or Font8x16 (glyph[code][row], present[code]) from a PSF font of
// glyphs of its height.
template <typename Font>
std::optional<Font> parsePsfFont(std::span<const std::uint8_t> psf) {
    Font font;
    const std::size_t rows = font.glyph[0].size();
    const std::optional<CodePage437Glyphs> glyphs = codePage437Glyphs(psf, static_cast<std::uint32_t>(rows));
    if (!glyphs) {
        return std::nullopt;
    }
    for (std::size_t byte = 0; byte < glyphs->size(); ++byte) {
        const PsfGlyph& glyph = (*glyphs)[byte];
        font.present[byte] = glyph.present;
        if (glyph.bitmap != nullptr) {
            std::copy_n(glyph.bitmap, rows, font.glyph[byte].begin());
        }
    }
    return font;
}
