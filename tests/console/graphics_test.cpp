/*
 * Draws lines, boxes and text on a 320x200 surface and checks the stored colour indexes pixel by
 * pixel. Tests call SetUp again to return to an empty surface between drawings. Index 0 is stored
 * like other indexes and gets its colour when shown, so counting nonzero pixels measures what was
 * drawn in the other colours.
 */
#include <gtest/gtest.h>

#include "console/graphics.h"
#include "support/scripted_platform.h"

namespace {

struct Surface : ::testing::Test {
    ScriptedPlatform platform{""};
    Console console{platform};
    void SetUp() override { setDisplayMode(console, DisplayMode::Graphics320x200); }

    int setPixels() const {
        int count = 0;
        for (const auto& row : console.display.pixels)
            for (auto p : row) count += p != 0;
        return count;
    }
    int at(int x, int y) const {
        return console.display.pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
    }
};

// Halves go to the even neighbour: 97.5 becomes 98 and 102.5 becomes 102, giving a box 9 wide and
// 5 high with 24 pixels on its outline. Rounding halves up would put the bottom at 103.
TEST_F(Surface, BoxCornersRoundHalvesToEven) {
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        int left, top, right, bottom, pixels;
    } cases[] = {
        {"step 0: one pixel", 160, 100, 160, 100, 160, 100, 160, 100, 1},
        {"step 1: the 8 pixels around the centre", 159, 99.375, 161, 100.625, 159, 99, 161, 101, 8},
        {"step 4: 97.5 to 98 and 102.5 to 102", 156, 97.5, 164, 102.5, 156, 98, 164, 102, 2 * 9 + 2 * 3},
        {"corners in any order", 164, 102.5, 156, 97.5, 156, 98, 164, 102, 2 * 9 + 2 * 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        drawBox(console, c.x1, c.y1, c.x2, c.y2, 1);
        EXPECT_EQ(setPixels(), c.pixels);
        EXPECT_EQ(at(c.left, c.top), 1);
        EXPECT_EQ(at(c.right, c.bottom), 1);
        EXPECT_EQ(at(c.left, c.top - 1), 0);
        EXPECT_EQ(at(c.right, c.bottom + 1), 0);
    }
}

TEST_F(Surface, LinesAndBoxesAreClippedAtTheEdges) {
    drawLine(console, 0, 24, 320, 24, 15);
    EXPECT_EQ(setPixels(), 320);
    for (int x = 0; x < 320; ++x) ASSERT_EQ(at(x, 24), 15) << x;

    SetUp();
    drawBox(console, 0, 0, 320, 200, 1);
    // The row has 320 pixels and the column 200, less the corner they share. The edges at x 320
    // and y 200 are dropped, not moved inward.
    EXPECT_EQ(setPixels(), 320 + 199) << "only the top row and the left column are on the screen";
    EXPECT_EQ(at(319, 0), 1);
    EXPECT_EQ(at(0, 199), 1);
    EXPECT_EQ(at(319, 199), 0);

    SetUp();
    drawBox(console, -40000, -5, 400, 300, 2);
    EXPECT_EQ(setPixels(), 0) << "every edge wholly outside";
}

TEST_F(Surface, IndexZeroShowsTheBackgroundOfTheLastSetColor) {
    drawBox(console, 10, 10, 20, 20, 1);
    EXPECT_EQ(shownColour(console.display, 10, 10), 1);
    EXPECT_EQ(shownColour(console.display, 100, 100), 0) << "black until the first setColor";
    setColor(console, 14, 1);
    EXPECT_EQ(shownColour(console.display, 100, 100), 1) << "already drawn index 0 turns blue at once";
    EXPECT_EQ(shownColour(console.display, 10, 10), 1);
}

TEST_F(Surface, TextCellsAreOpaque) {
    Font8x8 font;
    font.present['A'] = true;
    font.glyph['A'] = {0x18, 0x24, 0x42, 0x7e, 0x42, 0x42, 0x42, 0x00};
    console.font = &font;

    drawLine(console, 0, 24, 319, 24, 15);  // the top pixel row of text row 4
    setColor(console, 14, 1);
    moveCursor(console, 4, 2);
    writeText(console, "A");
    // Column 2 starts at x 8. The glyph's top row 0x18 is 00011000, so x 11 and 12 are set and x 8
    // is not.
    EXPECT_EQ(at(8 + 3, 24), 14) << "glyph pixel in the foreground";
    EXPECT_EQ(at(8 + 0, 24), 0) << "the rest of the cell becomes index 0";
    EXPECT_EQ(at(7, 24), 15) << "the line outside the cell stays";
    EXPECT_EQ(at(16, 24), 15);
    // moveCursor counts from 1 and cells from 0, so row 4, column 2 is cells[3][1].
    EXPECT_EQ(console.display.cells[3][1].ch, 'A') << "the text grid keeps the character";

    console.font = nullptr;
    moveCursor(console, 4, 3);
    writeText(console, "A");
    EXPECT_EQ(at(16 + 3, 24), 0) << "without a font the cell is written without glyph pixels";
}

}  // namespace
