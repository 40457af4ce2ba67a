#include "terminal/picture_placement.h"

#include <gtest/gtest.h>

namespace {

TEST(PicturePlacement, LargestFactorThatFitsCentredInThePage) {
    struct Case {
        const char* name;
        TitleImage image;
        int cellWidth, cellHeight, rows;
        int maxWidth, maxHeight;
        PicturePlacement want;
        int windowWidth = 0, windowHeight = 0;  // factor, row, column, offsetX, offsetY
    };
    constexpr TitleImage kSixel = TitleImage::Sixel;
    constexpr TitleImage kKitty = TitleImage::Kitty;
    const Case cases[] = {
        // Sixel on 25 rows keeps clear of the last: the page's area is 80x24 cells.
        {"6x13 cells", kSixel, 6, 13, 25, 1000, 1000, {1, 5, 14, 2, 4}},
        {"8x16 cells", kSixel, 8, 16, 25, 1000, 1000, {1, 6, 21, 0, 12}},
        {"9x20 cells", kSixel, 9, 20, 25, 1000, 1000, {2, 3, 5, 4, 0}},
        {"10x20 cells", kSixel, 10, 20, 25, 1000, 1000, {2, 3, 9, 0, 0}},
        {"12x24 cells", kSixel, 12, 24, 25, 1000, 1000, {2, 4, 14, 4, 16}},
        {"16x32 cells: the limit allows 3", kSixel, 16, 32, 25, 1000, 1000, {3, 3, 11, 0, 20}},
        {"18x37 cells: the limit allows 3", kSixel, 18, 37, 25, 1000, 1000, {3, 4, 14, 6, 33}},
        {"18x37 cells, no limit known: 4", kSixel, 18, 37, 25, 0, 0, {4, 2, 5, 8, 7}},
        {"a limit on the width alone", kSixel, 18, 37, 25, 700, 0, {2, 7, 23, 4, 22}},
        {"the offset gives way to the limit", kSixel, 18, 37, 25, 321, 1000, {1, 10, 32, 1, 11}},
        {"a taller terminal: 25 rows of page", kSixel, 8, 16, 30, 0, 0, {2, 1, 1, 0, 0}},
        {"kitty uses the 25th row", kKitty, 8, 16, 25, 0, 0, {2, 1, 1, 0, 0}},
        {"sixel on 23 rows: 80x22 cells", kSixel, 8, 16, 23, 0, 0, {1, 5, 21, 0, 12}},
        {"kitty on 23 rows: 80x23 cells", kKitty, 8, 16, 23, 0, 0, {1, 6, 21, 0, 4}},
        {"kitty offsets need no room", kKitty, 18, 37, 25, 961, 1000, {3, 5, 14, 6, 14}},
        {"unknown cell size: factor 1 at the top left", kSixel, 0, 0, 25, 1000, 1000, {1, 1, 1, 0, 0}},
        // Huge cells: at most 4096x4096 pixels whatever the terminal reports.
        {"86x48 cells", kKitty, 86, 48, 25, 0, 0, {6, 1, 29, 72, 0}},
        {"1000x1000 cells: 4096 allows 12", kKitty, 1000, 1000, 25, 0, 0, {12, 12, 39, 80, 300}},
        {"1000x1000 cells, sixel", kSixel, 1000, 1000, 25, 0, 0, {12, 11, 39, 80, 800}},
        {"99999x99999 cells: the sixel offset within 4096", kSixel, 99999, 99999, 25, 0, 0, {12, 12, 40, 256, 1696}},
        {"within the window's pixels", kKitty, 1000, 1000, 25, 0, 0, {2, 13, 40, 680, 300}, 720, 500},
        {"the window's pixels bound the sixel offset", kSixel, 18, 37, 25, 0, 0, {3, 4, 14, 6, 20}, 1000, 620},
        // Nothing fits: the title is shown as text.
        {"cells too small for factor 1", kSixel, 4, 8, 25, 0, 0, {0, 1, 1, 0, 0}},
        {"a limit below factor 1", kSixel, 18, 37, 25, 300, 300, {0, 1, 1, 0, 0}},
        {"unknown cell size, a limit below factor 1", kKitty, 0, 0, 25, 320, 199, {0, 1, 1, 0, 0}},
        {"a window below factor 1", kKitty, 8, 16, 25, 0, 0, {0, 1, 1, 0, 0}, 300, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalTraits traits;
        traits.cellPixelWidth = c.cellWidth;
        traits.cellPixelHeight = c.cellHeight;
        traits.maxGraphicWidth = c.maxWidth;
        traits.maxGraphicHeight = c.maxHeight;
        traits.windowPixelWidth = c.windowWidth;
        traits.windowPixelHeight = c.windowHeight;
        const PicturePlacement place = placePicture(traits, c.image, c.rows);
        EXPECT_EQ(place.factor, c.want.factor);
        EXPECT_EQ(place.row, c.want.row);
        EXPECT_EQ(place.column, c.want.column);
        EXPECT_EQ(place.offsetX, c.want.offsetX);
        EXPECT_EQ(place.offsetY, c.want.offsetY);
    }
}

}  // namespace
