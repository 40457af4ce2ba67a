/*
 * Draws the result page on a scripted console and reads the cells back to check its text, colours
 * and paging between columns 1 and 7. The fixture fills one RunState with a worked example and
 * draws the grid; the tests then call drawResultPage over that grid, so the grid has to come
 * first. Paging goes through state.shownColumn: applyNavigationKey changes it, and a further
 * drawResultPage shows the new column. The tests of readNavigationKey build their own platform
 * from a script of keys and count the bells that refused keys cause.
 */
#include "screens/result_page.h"

#include <gtest/gtest.h>

#include <string>

#include "screens/page_frame.h"
#include "support/screen_dump.h"
#include "support/scripted_platform.h"

namespace {

// The order of the members matters: the console is built on the platform and the state on the
// console, and C++ initialises members in the order they are declared.
struct ResultPageTest : ::testing::Test {
    ScriptedPlatform platform{""};
    Console console{platform};
    RunState state{console};
    // A reference, so it follows every later drawing. A test that needs the earlier screen copies
    // it into a Display of its own.
    const Display& display = console.display;

    // The worked example: class B, ws 1.7, Ks 0.93, B 1.1, correction 1.0.
    void SetUp() override {
        loadDesignTables(state.tables);
        // The choice number and the value looked up from it are separate fields, so both are set
        // from the same number: 3 for the class, 2 for the loss figure.
        state.inputs.classChoice = 3;
        state.inputs.insulationClass = insulationClassFor(3);
        state.inputs.lossChoice = 2;
        state.inputs.ws = lossFigureFor(2);
        state.inputs.Ks = 0.93f;
        state.inputs.B = 1.1f;
        state.inputs.densityCorrection = 1.0f;
        state.shownColumn = 1;
        drawResultGrid(console);
    }

    // Reads as many cells as text has bytes, so " 7 " at column 3 reads columns 3 to 5. The text
    // gives only the length; the caller still compares the result. It suits ASCII text only, since
    // a letter of two bytes would widen the range by a cell.
    std::string textAt(int row, int column, std::string_view text) const {
        return screenText(display, row, column, column + static_cast<int>(text.size()) - 1);
    }
};

// Rows and columns count from 1, and column is that of the first character, a leading blank
// included.
struct Placed {
    int row;
    int column;
    const char* text;
};

TEST_F(ResultPageTest, FirstPageOfTheWorkedExampleMatchesGolden) {
    drawResultPage(state);
    // Text and colours are joined into one dump, so a change in either breaks the match with the
    // golden file.
    expectGolden(dumpScreen(display) + dumpColours(display), "screens/golden/result_page_column_1.txt");
}

TEST_F(ResultPageTest, FirstPageOfTheWorkedExampleHasEveryTextInPlace) {
    drawResultPage(state);
    // clang-format off
    const Placed texts[] = {
        {3, 3, " 1 "}, {3, 35, "COLONNA 25"},
        {5, 4, "B ="}, {5, 8, "1.10"}, {5, 13, "T"}, {5, 18, "ws ="}, {5, 23, "1.7"}, {5, 27, "W/Kg"},
        {5, 36, "Ks ="}, {5, 41, "0.93"}, {5, 52, "Kr ="}, {5, 57, "0.32"}, {5, 67, "Classe = B"},
        {7, 5, "Rocchetto"}, {7, 21, "Potenza"}, {7, 37, "Densit\u00e0"}, {7, 51, "Cad.di tens."},
        {7, 67, "Volt/spira"}, {8, 5, "(mm x mm)"}, {8, 22, "(VA)"}, {8, 37, "(A/mm\u00b2)"}, {8, 55, "(%)"},
        {8, 69, "(V/sp)"},
        {10, 5, " 25 x 25"}, {10, 22, " 113"}, {10, 39, "5.32"}, {10, 54, "12.97"}, {10, 69, "0.1419"},
        {12, 5, " 25 x 30"}, {12, 22, " 135"}, {12, 39, "5.27"}, {12, 54, "11.43"}, {12, 69, "0.1703"},
        {14, 5, " 25 x 35"}, {14, 22, " 156"}, {14, 39, "5.23"}, {14, 54, "10.33"}, {14, 69, "0.1987"},
        {16, 5, " 25 x 40"}, {16, 22, " 177"}, {16, 39, "5.19"}, {16, 54, " 9.51"}, {16, 69, "0.2271"},
        {18, 5, " 25 x 45"}, {18, 22, " 198"}, {18, 39, "5.16"}, {18, 54, " 8.86"}, {18, 69, "0.2555"},
        {20, 5, " 25 x 50"}, {20, 22, " 219"}, {20, 39, "5.13"}, {20, 54, " 8.35"}, {20, 69, "0.2839"},
        {23, 24, "<A>vanti    <I>ndietro    <F>ine"},
    };
    // clang-format on
    for (const Placed& t : texts) {
        SCOPED_TRACE(std::to_string(t.row) + "," + std::to_string(t.column) + " " + t.text);
        // The UTF-8 of a letter beyond ASCII is one cell wide on the screen.
        std::string want = t.text;
        int cells = 0;
        for (unsigned char ch : want) cells += (ch & 0xC0) != 0x80;
        EXPECT_EQ(screenText(display, t.row, t.column, t.column + cells - 1), want);
    }
}

TEST_F(ResultPageTest, ColoursOfHeaderTableAndLegend) {
    drawResultPage(state);
    // The columns first to last are inclusive, and colour is the foreground; the background has to
    // be 1 in every case.
    struct Case {
        const char* name;
        int row;
        int first;
        int last;
        int colour;
    } cases[] = {
        {"column number", 3, 3, 5, 12},
        {"title", 3, 35, 44, 12},
        {"parameter line", 5, 4, 76, 11},
        {"headers", 7, 5, 13, 14},
        {"units", 8, 69, 74, 14},
        {"bobbin label", 10, 5, 12, 15},
        {"volts per turn", 20, 69, 74, 15},
        {"<A>", 23, 24, 26, 12},
        {"vanti and blanks", 23, 27, 35, 7},
        {"<I>", 23, 36, 38, 12},
        {"ndietro and blanks", 23, 39, 49, 7},
        {"<F>", 23, 50, 52, 12},
        {"ine", 23, 53, 55, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int column = c.first; column <= c.last; ++column) {
            // The parameter line crosses the grid, whose blanks and separators stay white.
            std::string cell = screenText(display, c.row, column, column);
            if (c.row == 5 && (cell == " " || cell == "\u2502")) continue;
            EXPECT_EQ(foregroundAt(display, c.row, column), c.colour) << column;
            EXPECT_EQ(backgroundAt(display, c.row, column), 1) << column;
        }
    }
}

TEST_F(ResultPageTest, PageWritesNoGridCharacterAndNothingScrolls) {
    // A copy taken after SetUp drew the grid and before the page is drawn, so it holds the grid
    // alone.
    Display grid = display;
    drawResultPage(state);
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            std::uint8_t before = grid.cells[row - 1][column - 1].ch;
            if (before != ' ') {
                // The whole cell is compared, not just its character, so redrawing a grid line in
                // another colour fails too.
                EXPECT_EQ(display.cells[row - 1][column - 1], grid.cells[row - 1][column - 1]) << row << "," << column;
            }
        }
    }
    EXPECT_EQ(display.cursorRow, 24);
}

TEST_F(ResultPageTest, ColumnSevenShowsItsWidthKrAndTheLongestLabel) {
    state.shownColumn = 7;
    drawResultPage(state);
    EXPECT_EQ(textAt(3, 3, " 7 "), " 7 ");
    EXPECT_EQ(textAt(3, 35, "COLONNA 50"), "COLONNA 50");
    EXPECT_EQ(textAt(5, 57, "0.41"), "0.41");
    // Row 10 has the column's first bobbin and row 20 its last. "50 x 50" fills columns 6 to 12,
    // while "50 x 100" runs on to column 13.
    EXPECT_EQ(textAt(10, 4, "  50 x 50 "), "  50 x 50 ");
    EXPECT_EQ(textAt(20, 4, "  50 x 100 "), "  50 x 100 ");
}

TEST_F(ResultPageTest, PagingFromSevenToSixLeavesNoTraceOfTheLongerLabel) {
    state.shownColumn = 7;
    drawResultPage(state);
    applyNavigationKey(state, 'i');
    EXPECT_EQ(state.shownColumn, 6);
    drawResultPage(state);
    // The trailing blanks are the point of this check: "45 x 90" ends at column 12, and column 13
    // held the last 0 of "50 x 100" until this redraw.
    EXPECT_EQ(textAt(20, 4, "  45 x 90   "), "  45 x 90   ");
    EXPECT_EQ(textAt(3, 35, "COLONNA 45"), "COLONNA 45");
    EXPECT_EQ(textAt(3, 3, " 6 "), " 6 ");

    // The same page drawn on a fresh grid: nothing of column 7 is left.
    ScriptedPlatform freshTerminal{""};
    Console freshConsole{freshTerminal};
    RunState fresh{freshConsole};
    // Tables, inputs and column are taken over from the paged state, so the two screens can differ
    // only through what was drawn before.
    fresh.tables = state.tables;
    fresh.inputs = state.inputs;
    fresh.shownColumn = state.shownColumn;
    drawResultGrid(freshConsole);
    drawResultPage(fresh);
    EXPECT_EQ(dumpScreen(display) + dumpColours(display),
              dumpScreen(freshConsole.display) + dumpColours(freshConsole.display));
}

TEST_F(ResultPageTest, NavigationMovesOneColumnAndBeepsAtTheEnds) {
    struct Case {
        const char* name;
        int column;
        char key;
        int after;
        int bells;
        // clang-format off
    } cases[] = {
        {"a moves forward", 1, 'a', 2, 0},
        {"a from 6 reaches 7", 6, 'a', 7, 0},
        {"a on 7 is refused", 7, 'a', 7, 1},
        {"i moves back", 7, 'i', 6, 0},
        {"i from 2 reaches 1", 2, 'i', 1, 0},
        {"i on 1 is refused", 1, 'i', 1, 1},
        {"f changes nothing", 4, 'f', 4, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.shownColumn = c.column;
        // One platform serves all the cases and its bell count keeps growing, so each case
        // compares the difference.
        int bellsBefore = platform.bells;
        applyNavigationKey(state, c.key);
        EXPECT_EQ(state.shownColumn, c.after);
        EXPECT_EQ(platform.bells - bellsBefore, c.bells);
    }
}

TEST_F(ResultPageTest, RefusedMoveAtAnEndRedrawsTheSamePage) {
    for (int column : {1, 7}) {
        SCOPED_TRACE(column);
        state.shownColumn = column;
        drawResultPage(state);
        // Copied before the key, because display itself changes with the second drawing.
        Display shown = display;
        // Picks the key that would leave the range: back from 1, forward from 7.
        applyNavigationKey(state, column == 1 ? 'i' : 'a');
        drawResultPage(state);
        EXPECT_EQ(display.cells, shown.cells);
    }
}

// In a script, braces name a special key and other characters stand for themselves. key is the
// lower-case letter returned, and bells counts the keys refused before it: "xX{Left}F" gives 3
// bells and then 'f'.
struct NavigationKeyCase {
    const char* name;
    const char* script;
    char key;
    int bells;
};

TEST(ReadNavigationKeyTest, AcceptsAIFInBothCasesAndBeepsOnceForEveryOtherKey) {
    const NavigationKeyCase cases[] = {
        {"a", "a", 'a', 0},
        {"A", "A", 'a', 0},
        {"i", "i", 'i', 0},
        {"I", "I", 'i', 0},
        {"f", "f", 'f', 0},
        {"F", "F", 'f', 0},
        {"x", "xa", 'a', 1},
        {"digit", "7i", 'i', 1},
        {"Enter", "{Enter}f", 'f', 1},
        {"Esc", "{Esc}f", 'f', 1},
        {"cursor key", "{Right}a", 'a', 1},
        {"function key", "{F1}I", 'i', 1},
        {"Alt-A", "{Alt-A}a", 'a', 1},
        {"several refused, in order", "xX{Left}F", 'f', 3},
        {"typed after a wait", "{wait}A", 'a', 0},
        {"refused, then a wait", "q{wait}f", 'f', 1},
    };
    for (const NavigationKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform platform{c.script};
        Console console{platform};
        EXPECT_EQ(readNavigationKey(console), c.key);
        EXPECT_EQ(platform.bells, c.bells);
        // The script has to be used up: refused keys are consumed, not left for the next read.
        EXPECT_FALSE(platform.keysLeft());
    }
}

TEST(ReadNavigationKeyTest, RefusedKeysAndNoKeyChangeNothingOnTheScreen) {
    // Six keys, none of them accepted, hence the six bells expected below.
    ScriptedPlatform platform{"x5{Enter}{Esc}{Down}{F1}"};
    Console console{platform};
    RunState state{console};
    loadDesignTables(state.tables);
    state.inputs.insulationClass = insulationClassFor(1);
    state.inputs.ws = lossFigureFor(1);
    state.inputs.Ks = 0.9f;
    state.inputs.B = 0.9f;
    state.inputs.densityCorrection = 0.9f;
    state.shownColumn = 3;
    drawResultGrid(console);
    drawResultPage(state);
    Display shown = console.display;

    // With no accepted key the read cannot return, so the run ends when the script is exhausted.
    ScriptedRun run = runScripted([&] { return static_cast<int>(readNavigationKey(console)); });
    EXPECT_TRUE(run.scriptExhausted);
    EXPECT_EQ(platform.bells, 6);
    EXPECT_EQ(console.display.cells, shown.cells);
    EXPECT_EQ(state.shownColumn, 3);
    // It waited for input instead of spinning, with no cursor shown.
    ASSERT_EQ(platform.waits.size(), 1u);
    EXPECT_FALSE(platform.waits[0].visible);
}

// The bell belongs to a refused key; with an empty script there is a single wait and no sound.
TEST(ReadNavigationKeyTest, NoKeyMeansNoBeep) {
    ScriptedPlatform platform{""};
    Console console{platform};
    ScriptedRun run = runScripted([&] { return static_cast<int>(readNavigationKey(console)); });
    EXPECT_TRUE(run.scriptExhausted);
    EXPECT_EQ(platform.bells, 0);
    EXPECT_EQ(platform.waits.size(), 1u);
}

}  // namespace
