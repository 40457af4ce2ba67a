/*
 * Parses bitmap fonts built in memory, in the PSF1 and PSF2 layouts, and checks which code page
 * 437 bytes end up with an 8x8 glyph. The builders turn a font description into file bytes, and
 * parseFont8x8 gives back either nothing or two parallel tables indexed by byte: present and
 * glyph. Many of the damaged files are a good one with a few bytes changed, cut or added.
 */
#include "console/font8x8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "support/psf_fonts.h"

namespace {

// The same expectations run over all the containers, so glyph count and header size must not
// affect the result. Mode 04 alone announces a table too, and with a 40-byte header the bitmaps
// start at byte 40 rather than 32.
TEST(Font8x8, MapsCodePage437ThroughTheUnicodeTable) {
    const struct {
        const char* name;
        Bytes psf;
    } cases[] = {
        {"PSF1, 256 glyphs", psf1(sampleFont(256))},
        {"PSF1, 512 glyphs", psf1(sampleFont(512))},
        {"PSF1, 256 glyphs, table with sequences flag only", psf1(sampleFont(256), 0x04)},
        {"PSF2", psf2(sampleFont(301))},
        {"PSF2, longer header", psf2(sampleFont(256), {.headerSize = 40})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Font8x8> font = parseFont8x8(c.psf);
        ASSERT_TRUE(font.has_value());
        EXPECT_TRUE(font->present[0xC4]);
        EXPECT_EQ(font->glyph[0xC4], boxHorizontal);
        EXPECT_TRUE(font->present[0x82]);
        EXPECT_EQ(font->glyph[0x82], eAcute);
        EXPECT_TRUE(font->present[0x41]);
        EXPECT_EQ(font->glyph[0x41], letterA);
        // Greek capital alpha is listed by the same glyph but is no code page 437 byte;
        // the code page's small alpha (0xE0) is another character.
        EXPECT_FALSE(font->present[0xE0]);
        // │ is only part of a combining sequence of glyph 3.
        EXPECT_FALSE(font->present[0xB3]);
        // A byte the font does not map is not present, and its bitmap is blank rather than left
        // over.
        EXPECT_FALSE(font->present[0x42]);
        EXPECT_TRUE(blank(font->glyph[0x42]));
        // e only starts a combining sequence.
        EXPECT_FALSE(font->present[0x65]);
        // Blank, byte 0 and the no-break space this font lacks all show the blank.
        for (int byte : {0x00, 0x20, 0xFF}) {
            SCOPED_TRACE(byte);
            EXPECT_TRUE(font->present[byte]);
            EXPECT_TRUE(blank(font->glyph[byte]));
        }
        int present = 0;
        for (bool p : font->present) {
            present += p ? 1 : 0;
        }
        // The six are 00, 20, 41, 82, C4 and FF. The total catches a stray mapping at a byte not
        // tested by name.
        EXPECT_EQ(present, 6);
    }
}

TEST(Font8x8, UsesTheFontsNoBreakSpaceAndTreatsAMissingBlankAsEmpty) {
    // No U+0020 anywhere; U+00A0 has a glyph of its own.
    const TestFont font{256, {{5, noBreak, {U'\u00A0'}, {}}, {6, letterA, {U'A'}, {}}}};
    // Both containers must apply the same fallback: FF keeps the font's own glyph, while 20 and 00
    // are present although no glyph supplies them.
    for (const Bytes& file : {psf1(font), psf2(font)}) {
        const std::optional<Font8x8> loaded = parseFont8x8(file);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_TRUE(loaded->present[0xFF]);
        EXPECT_EQ(loaded->glyph[0xFF], noBreak);
        EXPECT_TRUE(loaded->present[0x20]);
        EXPECT_TRUE(blank(loaded->glyph[0x20]));
        EXPECT_TRUE(loaded->present[0x00]);
        EXPECT_TRUE(blank(loaded->glyph[0x00]));
        EXPECT_EQ(loaded->glyph[0x41], letterA);
    }
}

TEST(Font8x8, RefusesDamagedOrUnsuitableFonts) {
    const Bytes good1 = psf1(sampleFont(256));
    // Its table ends in a one-byte FF terminator, where PSF1 uses two bytes. Cutting that byte and
    // appending others puts malformed UTF-8 into the last glyph's entry.
    const Bytes good2 = psf2(sampleFont(256));
    // Offset of the first Unicode table byte: a 32-byte header and 256 glyphs of 8 bytes give
    // 2080.
    const std::size_t table2 = 32 + 256 * 8;
    // The 8x16 and 16x8 PSF2 cases set charsize to the matching 16, so the refusal must come from
    // the dimensions. A count of 0x20000000 times 8 bytes is 2^32, which is 0 in 32 bits and would
    // pass a size check done in that width.
    const struct {
        const char* name;
        Bytes psf;
    } cases[] = {
        {"no bytes", {}},
        {"not a font", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}},
        {"PSF1 magic only", {0x36, 0x04}},
        {"PSF1 header only", {0x36, 0x04, 0x02, 0x08}},
        {"PSF1 bitmaps cut short", cut(good1, good1.size() - 4 - 100)},
        {"PSF1 table cut in an entry", cut(good1, 1)},
        {"PSF1 table without its last terminator", cut(good1, 2)},
        {"PSF1 table missing entries", cut(good1, 2 * 100)},
        {"PSF1 512 glyphs claimed, 256 given", withByte(good1, 2, 0x03)},
        {"PSF1 without a Unicode table", withByte(good1, 2, 0x00)},
        {"PSF1 unknown mode bits", withByte(good1, 2, 0x0A)},
        {"PSF1 8x16", withByte(good1, 3, 16)},
        {"PSF2 header cut short", cut(good2, good2.size() - 20)},
        {"PSF2 version 1", psf2(sampleFont(256), {.version = 1})},
        {"PSF2 without a Unicode table", psf2(sampleFont(256), {.flags = 0})},
        {"PSF2 8x16", psf2(sampleFont(256), {.charsize = 16, .height = 16})},
        {"PSF2 16x8", psf2(sampleFont(256), {.charsize = 16, .width = 16})},
        {"PSF2 charsize not width by height", psf2(sampleFont(256), {.charsize = 9})},
        {"PSF2 header size below 32", psf2(sampleFont(256), {.headerSize = 16})},
        {"PSF2 header size beyond the file", withWord(good2, 8, static_cast<std::uint32_t>(good2.size()) + 1)},
        {"PSF2 header size at the maximum", withWord(good2, 8, 0xFFFFFFFF)},
        {"PSF2 more glyphs than bitmaps", psf2(sampleFont(256), {.length = 100000})},
        {"PSF2 glyph count wrapping 32 bits", psf2(sampleFont(256), {.length = 0x20000000})},
        {"PSF2 glyph count at the maximum", psf2(sampleFont(256), {.length = 0xFFFFFFFF})},
        {"PSF2 table without its last terminator", cut(good2, 1)},
        {"PSF2 table missing entries", cut(good2, 100)},
        {"PSF2 stray continuation byte", withByte(good2, table2, 0x80)},
        {"PSF2 UTF-8 cut by the end of the bytes", concat(cut(good2, 1), {0xE2, 0x94})},
        {"PSF2 UTF-8 cut by a terminator", concat(cut(good2, 1), {0xE2, 0x94, 0xFF})},
        {"PSF2 overlong UTF-8", concat(cut(good2, 1), {0xC0, 0xA0, 0xFF})},
        {"PSF2 UTF-8 surrogate", concat(cut(good2, 1), {0xED, 0xA0, 0x80, 0xFF})},
        {"PSF2 invalid lead byte", concat(cut(good2, 1), {0xF8, 0x88, 0x80, 0x80, 0x80, 0xFF})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parseFont8x8(c.psf).has_value());
    }
}

}  // namespace
