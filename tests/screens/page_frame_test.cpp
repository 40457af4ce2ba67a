/*
 * Checks the page frame, the help divider, the result grid and the blanking of the help area. Each
 * test draws on a fresh scripted console and inspects the resulting cells, colours or cursor, with
 * golden files for two complete screens. The frame and the grid set their own colours and finish
 * in white on blue, whereas the divider and the blanking use the current colour, so the order of
 * calls decides how those two look.
 */
#include "screens/page_frame.h"

#include <gtest/gtest.h>

#include "support/screen_dump.h"
#include "support/scripted_platform.h"

namespace {

struct PageFrameTest : ::testing::Test {
    ScriptedPlatform platform{""};
    Console console{platform};
    const Display& display = console.display;
};

TEST_F(PageFrameTest, DataEntryFrameWithHelpDividerMatchesGolden) {
    drawPageFrame(console, "INTRODUZIONE DATI");
    drawHelpDivider(console);
    // Text and colours go into one golden file, so a change of colour alone also fails.
    expectGolden(dumpScreen(display) + dumpColours(display), "screens/golden/page_frame_data_entry.txt");
}

TEST_F(PageFrameTest, ResultGridMatchesGolden) {
    drawResultGrid(console);
    expectGolden(dumpScreen(display) + dumpColours(display), "screens/golden/page_frame_result_grid.txt");
}

TEST_F(PageFrameTest, TitleIsCentredHalvesToEven) {
    struct Case {
        const char* name;
        const char* title;
        // The start column is half the free width of an 80-column row: (80 - 17) / 2 = 31.5, which
        // becomes 32, and (80 - 10) / 2 = 35 exactly.
        int column;
    } cases[] = {
        {"17 characters: 31.5 gives 32", "INTRODUZIONE DATI", 32},
        {"13 characters: 33.5 gives 34", "PRESENTAZIONE", 34},
        {"10 characters: 35", "COLONNA 25", 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawPageFrame(console, c.title);
        std::string title = c.title;
        int last = c.column + static_cast<int>(title.size()) - 1;
        EXPECT_EQ(screenText(display, 3, c.column, last), title);
        // The titles get shorter from case to case and share one console, so these two neighbours
        // would still show letters of the longer title if redrawing did not clear it.
        EXPECT_EQ(screenText(display, 3, c.column - 1, c.column - 1), " ");
        EXPECT_EQ(screenText(display, 3, last + 1, last + 1), " ");
        for (int col = c.column; col <= last; ++col) EXPECT_EQ(foregroundAt(display, 3, col), 12) << col;
        EXPECT_EQ(foregroundAt(display, 3, 2), 15);
    }
}

TEST_F(PageFrameTest, EmptyTitleLeavesOnlyTheSidesOnRowThree) {
    drawPageFrame(console, "TITOLO");
    // Drawing over a page that had a title proves that the old one is erased.
    drawPageFrame(console, "");
    EXPECT_EQ(screenText(display, 3, 1, 80), " \u2502" + std::string(76, ' ') + "\u2502 ");
}

TEST_F(PageFrameTest, FrameLeavesWhiteOnBlueAndRowTwentyFiveAlone) {
    moveCursor(console, 25, 1);
    // Yellow on black marks row 25, so that any blue painted there would show.
    setColor(console, 14, 0);
    writeText(console, "riga 25");
    // The unary plus turns both lambdas into plain function pointers of one type. Without it they
    // have two different closure types and the list does not compile.
    for (auto draw : {+[](Console& c) { drawPageFrame(c, "PRESENTAZIONE"); }, +[](Console& c) { drawResultGrid(c); }}) {
        setColor(console, 9, 0);
        draw(console);
        EXPECT_EQ(console.foreground, 15);
        EXPECT_EQ(console.background, 1);
        EXPECT_EQ(screenText(display, 25, 1, 8), "riga 25 ");
        EXPECT_EQ(foregroundAt(display, 25, 1), 14);
        EXPECT_EQ(backgroundAt(display, 25, 1), 0);
        // Column 8 lies just past the seven characters written, so the unwritten part of the row
        // is checked too.
        EXPECT_EQ(backgroundAt(display, 25, 8), 0);
        EXPECT_EQ(screenText(display, 1, 1, 80), std::string(80, ' '));
        // The margins outside the frame hold no characters but must still be painted blue.
        for (int row = 1; row <= 24; ++row) {
            EXPECT_EQ(screenText(display, row, 1, 1), " ") << row;
            EXPECT_EQ(screenText(display, row, 80, 80), " ") << row;
            EXPECT_EQ(backgroundAt(display, row, 1), 1) << row;
            EXPECT_EQ(backgroundAt(display, row, 80), 1) << row;
        }
    }
}

TEST_F(PageFrameTest, HelpAreaBlankingKeepsDividerSideAndColour) {
    drawPageFrame(console, "INTRODUZIONE DATI");
    drawHelpDivider(console);
    setColor(console, 14, 1);
    for (int row = 5; row <= 21; ++row) {
        moveCursor(console, row, 57);
        writeText(console, std::string(22, 'x'));
    }
    // The blanking takes the current colour, so without this call the cleared cells would stay
    // yellow.
    setColor(console, 15, 1);
    clearHelpPanel(console);
    EXPECT_EQ(console.foreground, 15);
    EXPECT_EQ(console.background, 1);
    for (int row = 5; row <= 21; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(screenText(display, row, 55, 80), " \u2502" + std::string(22, ' ') + "\u2502 ");
        EXPECT_EQ(foregroundAt(display, row, 57), 15);
        EXPECT_EQ(foregroundAt(display, row, 78), 15);
    }
    // The junctions above and below the divider lie on rows 4 and 22, just beyond the blanked
    // rows.
    EXPECT_EQ(screenText(display, 4, 55, 57), "\u2500\u252c\u2500");
    EXPECT_EQ(screenText(display, 22, 55, 57), "\u2500\u2534\u2500");
}

TEST_F(PageFrameTest, DividerAndBlankingWriteInTheCurrentColour) {
    drawPageFrame(console, "");
    setColor(console, 7, 1);
    drawHelpDivider(console);
    clearHelpPanel(console);
    EXPECT_EQ(console.foreground, 7);
    EXPECT_EQ(foregroundAt(display, 10, 56), 7);
    EXPECT_EQ(foregroundAt(display, 10, 60), 7);
    // The right side was drawn by the frame before the colour changed, so it stays white; neither
    // later call may rewrite it.
    EXPECT_EQ(foregroundAt(display, 10, 79), 15);
}

TEST_F(PageFrameTest, DrawingNeverScrolls) {
    drawResultGrid(console);
    // Row 2 still holds the top border: a scroll would have moved it to row 1.
    EXPECT_EQ(screenText(display, 2, 2, 2), "\u250c");
    EXPECT_EQ(screenText(display, 24, 79, 79), "\u2518");
    // The cursor ends on row 22 although the border reaches row 24. Another drawing order can
    // change this value.
    EXPECT_EQ(display.cursorRow, 22);
}

}  // namespace
