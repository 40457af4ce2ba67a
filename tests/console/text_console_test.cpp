#include <gtest/gtest.h>

#include "console/console.h"
#include "console/number_output.h"
#include "support/screen_dump.h"
#include "support/scripted_platform.h"

namespace {

struct TextConsole : ::testing::Test {
    ScriptedPlatform platform{""};
    Console console{platform};
    void SetUp() override {
        setDisplayMode(console, DisplayMode::Graphics640x480);
        setDisplayMode(console, DisplayMode::Text);
    }
    const Display& d() const { return console.display; }
};

TEST_F(TextConsole, LineAdvanceScrollsRowsOneToTwentyFourOnly) {
    moveCursor(console, 1, 1);
    writeText(console, "first");
    moveCursor(console, 25, 1);
    writeText(console, "bottom");
    moveCursor(console, 23, 1);
    writeLine(console, "row23");
    EXPECT_EQ(d().cursorRow, 24);
    EXPECT_EQ(d().cursorColumn, 1);
    EXPECT_EQ(screenText(d(), 1, 1, 5), "first") << "row 23 only moves the cursor";

    setColor(console, 14, 1);
    writeLine(console, "row24");
    EXPECT_EQ(screenText(d(), 1, 1, 5), "     ") << "row 1 was lost";
    EXPECT_EQ(screenText(d(), 22, 1, 5), "row23");
    EXPECT_EQ(screenText(d(), 23, 1, 5), "row24");
    EXPECT_EQ(screenText(d(), 24, 1, 5), "     ");
    EXPECT_EQ(backgroundAt(d(), 24, 1), 1) << "the new row is blank in the current colours";
    EXPECT_EQ(screenText(d(), 25, 1, 6), "bottom") << "row 25 lies outside the scrolled rows";
    EXPECT_EQ(d().cursorRow, 24);

    moveCursor(console, 25, 1);
    writeLine(console, "");
    EXPECT_EQ(d().cursorRow, 24) << "a line advance on row 25 scrolls too";
    EXPECT_EQ(screenText(d(), 22, 1, 5), "row24");
}

TEST_F(TextConsole, WritingPastTheLastColumnWrapsThroughThePendingCursor) {
    moveCursor(console, 5, 79);
    writeText(console, "abc");
    EXPECT_EQ(screenText(d(), 5, 79, 80), "ab");
    EXPECT_EQ(screenText(d(), 6, 1, 1), "c");
    EXPECT_EQ(d().cursorRow, 6);
    EXPECT_EQ(d().cursorColumn, 2);

    moveCursor(console, 8, 79);
    writeText(console, "xy");
    EXPECT_EQ(d().cursorColumn, 81) << "pending after the last column";
    EXPECT_EQ(d().cursorRow, 8);
    moveCursor(console, 10, 1);
    writeText(console, "z");
    EXPECT_EQ(screenText(d(), 9, 1, 1), " ") << "moveCursor cancels the pending cursor";

    moveCursor(console, 12, 79);
    writeText(console, "xy");
    writeText(console, "q");
    EXPECT_EQ(screenText(d(), 13, 1, 1), "q") << "the next write starts on the next row";
}

TEST(CentreColumn, HalvesGoToTheEvenNeighbour) {
    struct Case {
        const char* name;
        int width, length, column;
        // clang-format off
    } cases[] = {
        {"presentation prompt", 80, 31, 24}, {"form title", 80, 17, 32}, {"presentation title", 80, 13, 34},
        {"empty text", 80, 0, 40},           {"title line 3", 40, 25, 8}, {"title prompt", 40, 29, 6},
        {"author line", 40, 12, 14},         {"result title", 80, 10, 35}, {"legend", 80, 32, 24},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(centreColumn(c.width, c.length), c.column);
    }
}

TEST_F(TextConsole, ClearScreenLeavesRowTwentyFiveAlone) {
    moveCursor(console, 25, 1);
    writeText(console, "keep");
    setColor(console, 15, 1);
    moveCursor(console, 3, 3);
    writeText(console, "gone");
    clearScreen(console);
    EXPECT_EQ(screenText(d(), 3, 3, 6), "    ");
    EXPECT_EQ(backgroundAt(d(), 3, 3), 1);
    EXPECT_EQ(foregroundAt(d(), 3, 3), 15);
    EXPECT_EQ(screenText(d(), 25, 1, 4), "keep");
    EXPECT_EQ(backgroundAt(d(), 25, 10), 0) << "row 25 stays black";
    EXPECT_EQ(d().cursorRow, 1);
    EXPECT_EQ(d().cursorColumn, 1);
}

TEST(DisplayModes, TextTakesItsWidthFromTheModeBefore) {
    ScriptedPlatform platform{""};
    Console console{platform};
    setDisplayMode(console, DisplayMode::Graphics320x200);
    EXPECT_EQ(console.display.width, 40);
    EXPECT_EQ(console.foreground, 15);
    EXPECT_EQ(console.background, 0);
    setDisplayMode(console, DisplayMode::Text);
    EXPECT_EQ(console.display.width, 40) << "straight from the title mode";
    setDisplayMode(console, DisplayMode::Graphics640x480);
    EXPECT_EQ(console.foreground, 15);
    setDisplayMode(console, DisplayMode::Text);
    EXPECT_EQ(console.display.width, 80);
    EXPECT_EQ(console.display.rows, 25);
    EXPECT_EQ(console.foreground, 7);
    EXPECT_EQ(console.background, 0);
}

TEST(Keyboard, PollKeyGivesCharactersAndScanCodesInTypedOrder) {
    ScriptedPlatform platform{"x{F1}A{Right}{Break}"};
    Console console{platform};
    waitForAnyKey(console);  // takes the x
    EXPECT_EQ(pollKey(console), extendedKey(0x3b));
    EXPECT_EQ(pollKey(console), characterKey('A'));
    EXPECT_EQ(pollKey(console), extendedKey(0x4d));
    EXPECT_EQ(pollKey(console), extendedKey(0));
    EXPECT_EQ(pollKey(console), std::nullopt);
    EXPECT_EQ(platform.bells, 0);
}

TEST(Keyboard, WaitForAnyKeyWaitsWithoutSpinningAndTakesKeysTypedLater) {
    ScriptedPlatform platform{"{wait}{wait}k"};
    Console console{platform};
    waitForAnyKey(console);
    EXPECT_EQ(platform.waits.size(), 2u) << "one wait per empty poll";
    EXPECT_FALSE(platform.keysLeft());
    auto ended = runScripted([&] {
        waitForAnyKey(console);
        return 0;
    });
    EXPECT_TRUE(ended.scriptExhausted) << "no key left: the scripted run ends instead of hanging";
}

TEST(ToLowerAscii, ChangesOnlyAToZ) {
    EXPECT_EQ(toLowerAscii("S"), "s");
    EXPECT_EQ(toLowerAscii("AbZ9"), "abz9");
    EXPECT_EQ(toLowerAscii("\x90\x82"), "\x90\x82") << "É and é stay";
    EXPECT_EQ(toLowerAscii(std::string("\0\x1e", 2)), std::string("\0\x1e", 2));
}

TEST_F(TextConsole, WriteNumberMovesToTheNextRowWhenItDoesNotFit) {
    moveCursor(console, 10, 49);
    writeNumber(console, 2.3f);
    EXPECT_EQ(screenText(d(), 10, 49, 53), " 2.3 ");
    EXPECT_EQ(d().cursorRow, 11);
    EXPECT_EQ(d().cursorColumn, 1);

    moveCursor(console, 12, 78);
    writeNumber(console, 2.3f);
    EXPECT_EQ(screenText(d(), 12, 78, 80), "   ");
    EXPECT_EQ(screenText(d(), 13, 1, 5), " 2.3 ");
    EXPECT_EQ(d().cursorRow, 14);

    moveCursor(console, 15, 76);
    writeNumber(console, 2.3f);
    EXPECT_EQ(screenText(d(), 15, 76, 80), " 2.3 ") << "exactly five columns left is enough";
    EXPECT_EQ(d().cursorRow, 16);
}

TEST_F(TextConsole, WritePatternClosesItsLine) {
    moveCursor(console, 10, 54);
    writePattern(console, "##.##", 9.506f);
    EXPECT_EQ(screenText(d(), 10, 54, 58), " 9.51");
    EXPECT_EQ(d().cursorRow, 11);
    EXPECT_EQ(d().cursorColumn, 1);
}

TEST(CloseConsole, LeavesTheLastPageAndShowsTheCursor) {
    ScriptedPlatform platform{""};
    Console console{platform};
    setDisplayMode(console, DisplayMode::Graphics640x480);
    setDisplayMode(console, DisplayMode::Text);
    setColor(console, 15, 1);
    moveCursor(console, 3, 3);
    writeText(console, "page");
    closeConsole(console);
    EXPECT_EQ(screenText(console.display, 3, 3, 6), "page");
    EXPECT_TRUE(console.display.cursorVisible);
    EXPECT_EQ(console.display.cursorShape, CursorShape::Start);
    EXPECT_EQ(console.foreground, 15) << "colours are not changed";
    EXPECT_TRUE(platform.closed);

    ScriptedPlatform other{""};
    Console inGraphics{other};
    setDisplayMode(inGraphics, DisplayMode::Graphics320x200);
    closeConsole(inGraphics);
    EXPECT_EQ(inGraphics.display.mode, DisplayMode::Text) << "the start mode is set again";
}

TEST(EndRunOnBreak, ClosesTheConsoleAndEndsWithTheStatusGivenForABreak) {
    ScriptedPlatform platform{""};
    Console console{platform};
    console.breakExitStatus = 77;
    auto run = runScripted([&]() -> int { endRunOnBreak(console); });
    EXPECT_EQ(run.status, 77);
    EXPECT_FALSE(run.scriptExhausted);
    EXPECT_TRUE(platform.closed);
}

}  // namespace
