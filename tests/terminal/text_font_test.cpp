#include "console/font8x16.h"

#include <gtest/gtest.h>

#include <optional>

#include "terminal/font_file.h"

namespace {

constexpr const char* kTextFont = "/usr/share/consolefonts/FullGreek-VGA16.psf.gz";
constexpr const char* kTextFallbackFont = "/usr/share/consolefonts/Uni2-VGA16.psf.gz";
constexpr const char* kGraphicsFont = "/usr/share/consolefonts/Uni2-VGA8.psf.gz";

// These glyphs fix every row: a font read with the wrong glyph height or
// offset gets them wrong.
TEST(TextFont, ReadsTheSixteenRowsOfEachGlyph) {
    const std::optional<Font8x16> font = loadFont8x16(kTextFont);
    ASSERT_TRUE(font.has_value());
    for (std::size_t row = 0; row < 16; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(font->glyph[0xDB][row], 0xFF) << "full block";
        EXPECT_EQ(font->glyph[0xB3][row], 0x18) << "vertical line";
        EXPECT_EQ(font->glyph[0xC4][row], row == 7 ? 0xFF : 0x00) << "horizontal line";
        EXPECT_EQ(font->glyph['_'][row], row == 13 ? 0xFF : 0x00) << "underscore";
    }
}

// The page's font, with the glyphs it lacks (å ì ò among them) from its
// fallback, draws every byte of the code page with the PC's own shapes: the
// double lines are double (the fallback alone draws them single), the
// pointers are found under their triangles' code points.
TEST(TextFont, DrawsEveryByteAsThePcDid) {
    std::optional<Font8x16> font = loadFont8x16(kTextFont);
    const std::optional<Font8x16> fallback = loadFont8x16(kTextFallbackFont);
    ASSERT_TRUE(font.has_value() && fallback.has_value());
    EXPECT_FALSE(font->present[0x95]) << "the fallback is needed for ò";
    fillMissingGlyphs(*font, *fallback);
    EXPECT_EQ(font->glyph[0x95], fallback->glyph[0x95]);
    for (std::size_t byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_TRUE(font->present[byte]);
    }
    for (std::size_t row = 0; row < 16; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(font->glyph[0xBA][row], 0x36) << "double vertical line";
    }
    EXPECT_NE(font->glyph[0x10], font->glyph[0x20]) << "right pointer";
    EXPECT_NE(font->glyph[0x11], font->glyph[0x20]) << "left pointer";
    EXPECT_NE(font->glyph[0x10], font->glyph[0x11]);
}

TEST(TextFont, EachHeightRefusesTheOther) {
    EXPECT_FALSE(loadFont8x16(kGraphicsFont).has_value());
    EXPECT_FALSE(loadFont8x8(kTextFont).has_value());
}

}  // namespace
