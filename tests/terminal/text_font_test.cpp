#include "console/font8x16.h"

#include <gtest/gtest.h>

#include <optional>

#include "terminal/font_file.h"

namespace {

constexpr const char* kTextFont = "/usr/share/consolefonts/Uni2-VGA16.psf.gz";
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
    for (int byte : {0x20, 0x41, 0x82, 0x85, 0x8A, 0x8D, 0x95, 0x97, 0xC4, 0xDA, 0xF8, 0xFD}) {
        SCOPED_TRACE(byte);
        EXPECT_TRUE(font->present[static_cast<std::size_t>(byte)]);
    }
}

TEST(TextFont, EachHeightRefusesTheOther) {
    EXPECT_FALSE(loadFont8x16(kGraphicsFont).has_value());
    EXPECT_FALSE(loadFont8x8(kTextFont).has_value());
}

}  // namespace
