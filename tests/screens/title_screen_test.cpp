#include "screens/title_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "console/graphics.h"
#include "support/screen_dump.h"
#include "support/scripted_platform.h"
#include "terminal/font_file.h"

namespace {

// Keeps a copy of the display as presented at one chosen pause.
class SnapshotPlatform : public ScriptedPlatform {
public:
    explicit SnapshotPlatform(int pauseToKeep) : ScriptedPlatform(""), pauseToKeep_(pauseToKeep) {}
    void present(const Display& display) override {
        ScriptedPlatform::present(display);
        current_ = &display;
    }
    void pause(int milliseconds) override {
        ScriptedPlatform::pause(milliseconds);
        if (pauses == pauseToKeep_ && current_ != nullptr) kept = std::make_unique<Display>(*current_);
    }
    std::unique_ptr<Display> kept;

private:
    int pauseToKeep_;
    const Display* current_ = nullptr;
};

bool onBorderOrLine(int x, int y) { return x == 0 || x == 319 || y == 0 || y == 199 || y == 24 || y == 176; }

struct TitleScreenTest : ::testing::Test {
    SnapshotPlatform platform{5};  // step 4 is the fifth step
    Console console{platform};
    const Display& display = console.display;

    void draw() {
        setDisplayMode(console, DisplayMode::Graphics320x200);
        drawTitleScreen(console);
    }
};

TEST_F(TitleScreenTest, WithoutGlyphsEveryPixelIsBlueExceptTheWhiteBorderAndLines) {
    draw();
    int wrong = 0;
    for (int y = 0; y < kPixelHeight; ++y) {
        for (int x = 0; x < kPixelWidth; ++x) {
            int want = onBorderOrLine(x, y) ? 15 : 1;
            if (shownColour(display, x, y) != want && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(TitleScreenTest, WithTheSystemFontNoPixelIsBlackAndGlyphsShowTheirColours) {
    std::optional<Font8x8> font = loadSystemFont8x8();
    if (!font) GTEST_SKIP() << "no 8x8 console font on this system";
    console.font = &*font;
    draw();
    for (int y = 0; y < kPixelHeight; ++y) {
        for (int x = 0; x < kPixelWidth; ++x) ASSERT_NE(shownColour(display, x, y), 0) << x << "," << y;
    }
    for (int x = 0; x < kPixelWidth; ++x) {
        ASSERT_EQ(shownColour(display, x, 24), 15) << x;
        ASSERT_EQ(shownColour(display, x, 176), 15) << x;
    }
    struct Cell {
        const char* name;
        int row;
        int column;
        int colour;
        // clang-format off
    } cells[] = {
        {"V of the author line", 2, 14, 14},
        {"T of title line 1", 10, 6, 15},
        {"R of title line 2", 13, 7, 12},
        {"c of title line 3", 16, 8, 15},
        {"p of the prompt", 24, 6, 9},
    };
    // clang-format on
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.name);
        int glyphPixels = 0;
        for (int y = 8 * (c.row - 1); y < 8 * c.row; ++y) {
            for (int x = 8 * (c.column - 1); x < 8 * c.column; ++x) {
                int shown = shownColour(display, x, y);
                EXPECT_TRUE(shown == c.colour || shown == 1) << x << "," << y;
                glyphPixels += shown == c.colour;
            }
        }
        EXPECT_GT(glyphPixels, 0);
    }
}

TEST_F(TitleScreenTest, TextsStandOnTheFortyColumnGridInTheirColours) {
    draw();
    struct Text {
        const char* text;
        int row;
        int column;
        int colour;
    } texts[] = {
        {"Vessaranteco", 2, 14, 14},
        {"Tabelle per il calcolo delle", 10, 6, 15},
        {"REATTANZE LINEARI MONOFASI", 13, 7, 12},
        {"con i lamierini unificati", 16, 8, 15},
        {"premere un tasto per iniziare", 24, 6, 9},
    };
    EXPECT_EQ(display.width, 40);
    for (const Text& t : texts) {
        SCOPED_TRACE(t.text);
        std::string text = t.text;
        int last = t.column + static_cast<int>(text.size()) - 1;
        EXPECT_EQ(screenText(display, t.row, 1, 40),
                  std::string(t.column - 1, ' ') + text + std::string(40 - last, ' '));
        for (int column = t.column; column <= last; ++column) {
            EXPECT_EQ(foregroundAt(display, t.row, column), t.colour) << column;
            EXPECT_EQ(backgroundAt(display, t.row, column), 1) << column;
        }
    }
    // The prompt did not scroll: row 23 is empty and the cursor stays after it.
    EXPECT_EQ(screenText(display, 23, 1, 40), std::string(40, ' '));
    EXPECT_EQ(display.cursorRow, 24);
    EXPECT_EQ(display.cursorColumn, 35);
    EXPECT_EQ(console.foreground, 9);
    EXPECT_EQ(console.background, 1);
}

TEST_F(TitleScreenTest, AnimationPausesOncePerStepForAboutASecond) {
    draw();
    EXPECT_EQ(platform.pauses, 161);
    EXPECT_GE(platform.pausedMilliseconds, 500);
    EXPECT_LE(platform.pausedMilliseconds, 1500);
}

TEST_F(TitleScreenTest, StepFourSpansRowsNinetyEightToOneHundredTwoOnBlack) {
    draw();
    ASSERT_NE(platform.kept, nullptr);
    const Display& step4 = *platform.kept;
    // Its left and right edges: 97.5 rounds to 98 and 102.5 to 102.
    for (int x : {156, 164}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(step4.pixels[97][x], 0);
        for (int y = 98; y <= 102; ++y) EXPECT_EQ(step4.pixels[y][x], 1) << y;
        EXPECT_EQ(step4.pixels[103][x], 0);
    }
    EXPECT_EQ(step4.pixels[100][155], 0);
    EXPECT_EQ(step4.pixels[100][165], 0);
    // While the rectangle grows, index 0 still shows black.
    EXPECT_EQ(shownColour(step4, 0, 0), 0);
}

TEST(PresentationPageTest, MatchesGolden) {
    ScriptedPlatform platform{""};
    Console console{platform};
    setColor(console, 7, 0);
    drawPresentationPage(console);
    expectGolden(dumpScreen(console.display) + dumpColours(console.display), "screens/golden/presentation_page.txt");
    EXPECT_EQ(console.foreground, 15);
    EXPECT_EQ(console.background, 1);
    // The prompt's line advance on row 23 moves the cursor without scrolling.
    EXPECT_EQ(console.display.cursorRow, 24);
    EXPECT_EQ(console.display.cursorColumn, 1);
}

}  // namespace
