// The title picture's changes as rectangles, and a rectangle of it as a PNG
// decoded back.

#include "terminal/picture_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pc_palette.h"
#include "support/kitty_transmission.h"
#include "terminal/png_image.h"

namespace {

TitlePicture blank() {
    TitlePicture picture{};
    return picture;
}

void outline(TitlePicture& p, int left, int top, int right, int bottom, std::uint8_t colour) {
    for (int x = left; x <= right; ++x) {
        p[static_cast<std::size_t>(top)][static_cast<std::size_t>(x)] = colour;
        p[static_cast<std::size_t>(bottom)][static_cast<std::size_t>(x)] = colour;
    }
    for (int y = top; y <= bottom; ++y) {
        p[static_cast<std::size_t>(y)][static_cast<std::size_t>(left)] = colour;
        p[static_cast<std::size_t>(y)][static_cast<std::size_t>(right)] = colour;
    }
}

TEST(ChangedRectangles, CoverEveryChangeInFewRectangles) {
    struct Case {
        const char* name;
        TitlePicture after;
        std::size_t count;
    };
    std::vector<Case> cases;
    cases.push_back({"no change", blank(), 0});
    TitlePicture dot = blank();
    dot[77][123] = 9;
    cases.push_back({"one pixel", dot, 1});
    TitlePicture box = blank();
    outline(box, 100, 50, 219, 149, 1);
    cases.push_back({"an outline: its four sides", box, 4});
    TitlePicture small = blank();
    outline(small, 156, 97, 163, 103, 1);
    cases.push_back({"an outline within two tiles: one rectangle", small, 1});
    TitlePicture words = blank();
    for (int x = 40; x < 280; ++x)
        if (x / 8 % 4 != 3) words[83][static_cast<std::size_t>(x)] = 15;  // words a blank tile apart
    cases.push_back({"a line of words: one run", words, 1});
    TitlePicture scattered = blank();
    for (int ty = 0; ty < 25; ty += 3)
        for (int tx = 0; tx < 40; tx += 3)
            scattered[static_cast<std::size_t>(8 * ty + 2)][static_cast<std::size_t>(8 * tx + 5)] = 4;
    cases.push_back({"scattered past the limit: their bounding box", scattered, 1});

    const TitlePicture before = blank();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PixelRect> rects = changedRectangles(before, c.after);
        EXPECT_EQ(rects.size(), c.count);
        for (const PixelRect& r : rects) {
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x + r.width <= 320 &&
                        r.y + r.height <= 200);
        }
        int uncovered = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (before[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] ==
                    c.after[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                    continue;
                bool covered = false;
                for (const PixelRect& r : rects)
                    covered = covered || (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height);
                if (!covered) ++uncovered;
            }
        }
        EXPECT_EQ(uncovered, 0);
    }
    EXPECT_EQ(changedRectangles(before, dot).front(), (PixelRect{123, 77, 1, 1})) << "trimmed to the change";
    const std::vector<PixelRect> all = changedRectangles(before, scattered);
    EXPECT_EQ(all.front(), (PixelRect{5, 2, 313, 193}));
}

TEST(PictureRectanglePng, DecodesToTheRectangleScaled) {
    TitlePicture picture{};
    unsigned seed = 7;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            seed = seed * 1103515245u + 12345u;
            // Left third two colours, middle third four, right third sixteen; some rows repeat.
            const int colours = x < 107 ? 2 : x < 214 ? 4 : 16;
            const int row = y % 5 == 4 ? y - 1 : y;
            picture[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>((x / 3 + row * 7 + static_cast<int>(seed >> 28)) % colours);
        }
    }
    for (int y = 1; y < 200; ++y)
        if (y % 5 == 4) picture[static_cast<std::size_t>(y)] = picture[static_cast<std::size_t>(y - 1)];
    struct Case {
        const char* name;
        PixelRect rect;
        int factor;
    };
    const Case cases[] = {
        {"two colours: one bit a pixel", {3, 10, 50, 30}, 1},
        {"four colours, odd width, factor 3", {110, 0, 77, 21}, 3},
        {"sixteen colours, factor 12", {220, 150, 41, 50}, 12},
        {"the whole picture, factor 2", {0, 0, 320, 200}, 2},
        {"wide rows, factor 12: the repeats as copies of the row above", {0, 40, 320, 9}, 12},
        {"one pixel, factor 5", {319, 199, 1, 1}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KittyTransmission png = decodePalettePng(pictureRectanglePng(picture, c.rect, c.factor));
        ASSERT_EQ(png.fault, "");
        ASSERT_EQ(png.width, c.rect.width * c.factor);
        ASSERT_EQ(png.height, c.rect.height * c.factor);
        int wrong = 0;
        std::size_t at = 0;
        for (int y = 0; y < png.height; ++y) {
            for (int x = 0; x < png.width; ++x, at += 3) {
                const Rgb& want = kPcColours[picture[static_cast<std::size_t>(c.rect.y + y / c.factor)]
                                                    [static_cast<std::size_t>(c.rect.x + x / c.factor)]];
                if (static_cast<std::uint8_t>(png.pixels[at]) != want.red ||
                    static_cast<std::uint8_t>(png.pixels[at + 1]) != want.green ||
                    static_cast<std::uint8_t>(png.pixels[at + 2]) != want.blue)
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
