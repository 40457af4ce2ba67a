#pragma once
// Small PSF1 and PSF2 console fonts built byte by byte, for the font parser
// and the font file reader.

#include <array>
#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using Rows = std::array<std::uint8_t, 8>;

inline constexpr Rows boxHorizontal{0, 0, 0, 0xFF, 0, 0, 0, 0};
inline constexpr Rows eAcute{0x0C, 0x18, 0x3C, 0x66, 0x7E, 0x60, 0x3C, 0x00};
inline constexpr Rows letterA{0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
inline constexpr Rows noBreak{0x81, 0, 0, 0, 0, 0, 0, 0x81};
inline constexpr Rows boxVertical{0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};

// One glyph of a test font: its place, bitmap, the code points of its
// Unicode entry and, after them, combining sequences that must be ignored.
struct TestGlyph {
    std::uint32_t index;
    Rows rows;
    std::vector<char32_t> codes;
    std::vector<std::vector<char32_t>> sequences;
};

struct TestFont {
    std::uint32_t count;
    std::vector<TestGlyph> glyphs;
};

// Glyph 0 is the blank, then ─, A (also listed as Greek capital alpha), a
// glyph whose │ stands only in a combining sequence, and é, which sits
// beyond glyph 255 whenever the font has room, to check the offset of the
// higher glyphs.
TestFont sampleFont(std::uint32_t count);

// A PSF1 font with the given mode byte, or the mode its glyph count needs.
Bytes psf1(const TestFont& font, std::uint8_t mode);
Bytes psf1(const TestFont& font);

struct Psf2Header {
    std::uint32_t version = 0;
    std::uint32_t headerSize = 32;
    std::uint32_t flags = 1;
    std::uint32_t length = 0;  // 0: the glyph count of the font
    std::uint32_t charsize = 8;
    std::uint32_t height = 8;
    std::uint32_t width = 8;
};

Bytes psf2(const TestFont& font, Psf2Header header = {});

// Changes to the bytes of a font, for damaged ones.
Bytes cut(Bytes data, std::size_t drop);
Bytes withByte(Bytes data, std::size_t at, std::uint8_t value);
Bytes withWord(Bytes data, std::size_t at, std::uint32_t value);
Bytes concat(Bytes data, const Bytes& tail);

bool blank(const Rows& rows);
