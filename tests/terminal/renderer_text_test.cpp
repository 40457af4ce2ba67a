// The renderer's text pages, checked through a real terminal emulator: cells,
// colours in each colour mode, erasing, sizes, and the bytes of typical frames.

#include "terminal/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/graphics.h"
#include "console/pc_palette.h"
#include "support/kitty_transmission.h"
#include "support/page_checks.h"
#include "support/scripted_platform.h"
#include "support/sixel_decoder.h"
#include "support/virtual_terminal.h"
#include "terminal/kitty_image.h"
#include "terminal/page_cells.h"
#include "terminal/sixel_image.h"

namespace {

// --- Text pages -------------------------------------------------------------

TEST(RendererText, EveryGlyphAndColourRoundTripsAtEachTerminalSize) {
    struct Case {
        const char* name;
        int columns, rows, shownRows;
    };
    // An 80x24 terminal has no place for row 25, so the check stops at row 24 there. On the larger
    // terminals the page keeps its 25 rows, however many rows the terminal has.
    const Case cases[] = {
        {"exactly 80x24: rows 1-24", 80, 24, 24},
        {"80x25: all 25 rows", 80, 25, 25},
        {"larger terminal", 132, 43, 25},
    };
    // Row 25 gets text of its own. The 24-row case therefore proves that the page still shows when
    // its last row holds something and has to be left out, and the other two cases prove that the
    // row is drawn where it fits.
    Display d = everyGlyphDisplay();
    put(d, 25, 1, "row 25", 7, 0);
    TerminalTraits synchronized;
    synchronized.synchronizedOutput = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTerminal vt(c.columns, c.rows);
        Renderer r;
        std::string frame = renderFrame(r, d, synchronized, c.columns, c.rows);
        vt.feed(frame);
        expectPageShown(vt, d, c.shownRows);
        // Synchronized output has to wrap the whole frame: the opening sequence stands at offset 0
        // and the closing one, 8 bytes long, at the very end. Anything outside the pair could be
        // painted as a half-finished picture.
        EXPECT_EQ(frame.rfind("\x1b[?2026h", 0), 0u);
        EXPECT_EQ(frame.substr(frame.size() - 8), "\x1b[?2026l");
        EXPECT_FALSE(holdsControl(contentBytes(frame)));
        EXPECT_EQ(vt.bells, 0);
        EXPECT_EQ(vt.scrolledOff, c.rows) << "the user's screen went up into the scrollback, nothing of the page";
        // The same renderer gets the same display a second time. An empty string means that the
        // synchronized-output pair is left out too when there is nothing to put between.
        EXPECT_EQ(renderFrame(r, d, synchronized, c.columns, c.rows), "") << "an unchanged display writes nothing";
    }
}

TEST(RendererText, ControlBytesInCellsShowAsGlyphs) {
    struct Case {
        const char* name;
        std::uint8_t byte;
        char32_t glyph;
    };
    // clang-format off
    const Case cases[] = {
        {"ESC", 0x1B, U'←'}, {"BEL", 0x07, U'•'}, {"CR", 0x0D, U'♪'}, {"LF", 0x0A, U'◙'},
        {"BS", 0x08, U'◘'},  {"NUL", 0x00, U' '}, {"DEL", 0x7F, U'⌂'}, {"0x9B (CSI in Latin-1)", 0x9B, U'¢'},
    };
    // clang-format on
    Display d = textDisplay();
    // The bytes go to columns 10, 12 and so on up to 24, so a byte acted on as a control would
    // disturb a neighbour or leave its own cell wrong. The string is built from a count and a
    // character because a plain literal would end at the NUL.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        put(d, 5, static_cast<int>(10 + 2 * i), std::string(1, static_cast<char>(cases[i].byte)), 15, 1);
    VirtualTerminal vt(80, 25);
    Renderer r;
    std::string frame = renderFrame(r, d, TerminalTraits{}, 80, 25);
    vt.feed(frame);
    // Both ends are checked: no control byte among the characters sent, and no bell rung in the
    // emulator. The glyphs below then show that the bytes were translated and not just dropped.
    EXPECT_FALSE(holdsControl(contentBytes(frame)));
    EXPECT_EQ(vt.bells, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(vt.cell(5, static_cast<int>(10 + 2 * i)).ch, cases[i].glyph);
    }
}

TEST(RendererText, ChangesWriteOnlyTheChangedCells) {
    Display d = everyGlyphDisplay();
    VirtualTerminal vt(100, 30);
    Renderer r;
    // This first frame must reach the emulator before any change is made. The later frames hold
    // differences only, and they make sense only on a screen that already matches the renderer's
    // picture.
    std::string full = renderFrame(r, d, TerminalTraits{}, 100, 30);
    vt.feed(full);

    put(d, 7, 40, "X", 14, 1);
    // The frame covers one cell, so under 40 bytes leaves room for a cursor move, the colours and
    // the character, but not for a row written again.
    std::string one = renderFrame(r, d, TerminalTraits{}, 100, 30);
    vt.feed(one);
    expectPageShown(vt, d, 25);
    EXPECT_LT(one.size(), 40u);
    EXPECT_EQ(contentBytes(one), "X");

    // Two changes four plain cells apart: writing the cells between again
    // is no longer than a cursor move, and keeps the frame one run.
    put(d, 9, 10, "a....b", 15, 1);
    // The dots and both lower-case letters are put on the screen first. In the next frame only
    // columns 10 and 15 differ, and the four dots at columns 11 to 14 are unchanged cells that the
    // renderer may choose to repeat.
    vt.feed(renderFrame(r, d, TerminalTraits{}, 100, 30));
    put(d, 9, 10, "A", 15, 1);
    put(d, 9, 15, "B", 15, 1);
    std::string near = renderFrame(r, d, TerminalTraits{}, 100, 30);
    vt.feed(near);
    expectPageShown(vt, d, 25);
    EXPECT_EQ(contentBytes(near), "A....B");

    // Two changes with dearer cells between (glyphs of three bytes in other
    // colours): a cursor move is shorter, nothing between is written.
    put(d, 10, 10, "C", 15, 1);
    put(d, 10, 13, "D", 15, 1);
    std::string dear = renderFrame(r, d, TerminalTraits{}, 100, 30);
    vt.feed(dear);
    expectPageShown(vt, d, 25);
    EXPECT_EQ(contentBytes(dear), "CD");

    // Two changes far apart: two runs, nothing between them written.
    put(d, 11, 10, "C", 15, 1);
    put(d, 11, 60, "D", 15, 1);
    std::string far = renderFrame(r, d, TerminalTraits{}, 100, 30);
    vt.feed(far);
    expectPageShown(vt, d, 25);
    EXPECT_EQ(contentBytes(far), "CD");
}

// Each case puts P on a page already shown, then Q, and looks at the frame for Q alone. Its bytes
// before the Q are the cursor move, because P left the pen in the colours that Q needs.
TEST(RendererText, CursorMovesAreTheShortest) {
    // The move starts one column right of the first character, where writing it left the cursor.
    // With P at column 50 the cursor stands at 51, so reaching column 60 takes 9 steps.
    struct Case {
        const char* name;
        int row1, column1, row2, column2;
        std::string_view move;  // from just after the first character to the second
    };
    // The expected strings follow from byte counts. Five line feeds cost 5 bytes and \x1b[5B costs
    // 4, while two line feeds beat any sequence. From row 20 up to row 5, \x1b[15A takes 5 bytes
    // and \x1b[5d takes 4. From column 11 to column 30 the relative and the absolute form both
    // take 5 bytes, and the absolute one is expected.
    const Case cases[] = {
        {"next cell", 3, 10, 3, 11, ""},
        {"right on the row", 3, 50, 3, 60, "\x1b[9C"},
        {"far right: absolute column", 3, 10, 3, 30, "\x1b[30G"},
        {"one back", 3, 10, 3, 10, "\b"},
        {"back to column 1", 3, 40, 3, 1, "\r"},
        {"next row, column 1", 3, 40, 4, 1, "\r\n"},
        {"next row, same column: a line feed", 3, 10, 4, 11, "\n"},
        {"two rows down, one back", 3, 10, 5, 10, "\n\n\b"},
        {"straight down", 10, 10, 15, 11, "\x1b[5B"},
        {"up to a short row number", 20, 10, 5, 11, "\x1b[5d"},
        {"anywhere", 3, 10, 20, 50, "\x1b[20;50H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Display d = textDisplay();
        Renderer r;
        VirtualTerminal vt(100, 30);
        vt.feed(renderFrame(r, d, TerminalTraits{}, 100, 30));
        put(d, c.row1, c.column1, "P", 7, 0);
        // P has to go out in a frame of its own. If P and Q were put together, the frame would
        // hold both characters and the way to the first of them as well.
        vt.feed(renderFrame(r, d, TerminalTraits{}, 100, 30));
        put(d, c.row2, c.column2, "Q", 7, 0);
        std::string frame = renderFrame(r, d, TerminalTraits{}, 100, 30);
        EXPECT_EQ(frame, std::string(c.move) + "Q") << "one character in one place: a bare frame";
        vt.feed(frame);
        EXPECT_EQ(vt.cell(c.row2, c.column2).ch, U'Q');
        // The renderer counts on knowing where the cursor rests after a character. None of the
        // cases writes in the terminal's last column, so the cursor stands plainly one cell to the
        // right.
        EXPECT_EQ(vt.cursorRow(), c.row2);
        EXPECT_EQ(vt.cursorColumn(), c.column2 + 1);
    }
}

// P and Q go into neighbouring cells, so no cursor move can come between them. What stands between
// the two letters in the frame is just the colour change, and it must name only the part that
// differs.
TEST(RendererText, ColourChangesSendOnlyWhatChanges) {
    struct Case {
        const char* name;
        int fg1, bg1, fg2, bg2;
        std::string_view sgr;  // between the two characters
    };
    // PC and ANSI numbers swap blue and red: PC 1 is blue, sent as 34, and PC 4 is red, sent as
    // 41. Bright colours add 8 on the PC side and use 90-97 here, so PC 14 is ANSI yellow, 3, and
    // goes out as 93.
    const Case cases[] = {
        {"same colours", 15, 1, 15, 1, ""},
        {"bright to bright", 15, 1, 14, 1, "\x1b[93m"},
        {"bright to dark clears intensity", 15, 1, 7, 1, "\x1b[22;37m"},
        {"dark to dark", 7, 1, 1, 1, "\x1b[34m"},
        {"dark to bright", 7, 1, 9, 1, "\x1b[94m"},
        {"background only", 15, 1, 15, 4, "\x1b[41m"},
        {"both", 12, 1, 3, 0, "\x1b[22;36;40m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Display d = textDisplay();
        put(d, 1, 1, "ab", 7, 0);
        Renderer r;
        // This frame is thrown away. It is drawn only to give the renderer a picture of the page,
        // so that the next frame holds the two changed cells and not the whole screen.
        renderFrame(r, d, TerminalTraits{}, 80, 25);
        put(d, 1, 1, "P", c.fg1, c.bg1);
        put(d, 1, 2, "Q", c.fg2, c.bg2);
        std::string frame = renderFrame(r, d, TerminalTraits{}, 80, 25);
        std::size_t p = frame.find('P');
        std::size_t q = frame.find('Q');
        ASSERT_NE(q, std::string::npos);
        EXPECT_EQ(frame.substr(p + 1, q - p - 1), c.sgr);
        VirtualTerminal vt(80, 25);
        // The frames of the first renderer were never fed to an emulator. A fresh renderer knows
        // nothing of the screen and so writes the whole page, which is what this new emulator
        // needs to be compared with the display.
        Renderer fresh;
        vt.feed(renderFrame(fresh, d, TerminalTraits{}, 80, 25));
        expectPageShown(vt, d, 25);
    }
}

// The index 16-255 of the 256-colour palette nearest to each PC colour.
constexpr int kNearestPalette[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

TEST(RendererText, EachColourModeShowsThePcColours) {
    struct Case {
        const char* name;
        TerminalTraits traits;
        // Showing the right colours is not enough, because an emulator may understand every form.
        // These substrings catch a frame that uses a form its mode must not send.
        std::vector<std::string_view> absent;  // SGR forms the frame must not hold
    };
    // The third set of traits keeps its default colour mode, which the test expects to be the
    // 16-colour one: the other modes' forms are listed as absent for it.
    TerminalTraits direct, cube, nothingDetected;
    direct.colours = ColourMode::Direct24;
    cube.colours = ColourMode::Cube256;
    const Case cases[] = {
        {"24-bit: the exact RGB", direct, {"38;5;", "48;5;"}},
        {"256 colours: the nearest of the cube and the grey ramp", cube, {"38;2;", "48;2;"}},
        {"nothing detected: the theme's 16", nothingDetected, {"38;2;", "48;2;", "38;5;", "48;5;"}},
    };
    const Display d = everyGlyphDisplay();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Renderer r;
        const std::string frame = renderFrame(r, d, c.traits, 80, 25);
        for (std::string_view form : c.absent) EXPECT_EQ(frame.find(form), std::string::npos) << form;
        VirtualTerminal vt(80, 25);
        vt.feed(frame);
        for (int row = 1; row <= kViewportRows; ++row) {
            for (int column = 1; column <= 80; ++column) {
                const ScreenCell& cell =
                    d.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
                SCOPED_TRACE("cell " + std::to_string(row) + "," + std::to_string(column));
                // A blank is judged by the glyph and not by the byte, since other bytes than 0x20
                // show as a space too, NUL among them.
                const bool blank = cp437ToUnicode(cell.ch) == U' ';
                for (bool foreground : {true, false}) {
                    if (foreground && blank) continue;  // a blank shows no foreground
                    const int pc = foreground ? foregroundOf(cell.attr) : backgroundOf(cell.attr);
                    // The colour is read in the form in which it was set, RGB or palette index.
                    // The checks below need to know which of the two it is, besides its value.
                    VTermColor shown = vt.rawColour(row, column, foreground);
                    switch (c.traits.colours) {
                    case ColourMode::Direct24: {
                        // The fatal form of the check is needed because VTermColor is a union:
                        // after a failure here, reading the RGB members would compare bytes that
                        // mean something else. The indexed modes below do the same.
                        ASSERT_TRUE(VTERM_COLOR_IS_RGB(&shown));
                        const Rgb& want = kPcColours[static_cast<std::size_t>(pc)];
                        EXPECT_EQ(shown.rgb.red, want.red);
                        EXPECT_EQ(shown.rgb.green, want.green);
                        EXPECT_EQ(shown.rgb.blue, want.blue);
                        break;
                    }
                    case ColourMode::Cube256:
                        ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&shown));
                        // PC colour 7 is 170,170,170. The grey ramp holds 168 at index 248, and
                        // the cube's closest grey is 175 at index 145, so the nearest entry is
                        // 248.
                        EXPECT_EQ(shown.indexed.idx, kNearestPalette[pc]);
                        break;
                    case ColourMode::Sgr16:
                        ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&shown));
                        // The low three bits go through the table that swaps ANSI order into PC
                        // order, and the brightness bit is carried over unchanged. Index 12 gives
                        // 12 & 7 = 4, ANSI blue, which is PC 1, and adding 8 makes PC 9.
                        EXPECT_EQ(kAnsiToPc[shown.indexed.idx & 7] + (shown.indexed.idx & 8), pc);
                        break;
                    }
                }
            }
        }
    }
}

TEST(RendererText, OnlyTheSixteenColoursClearIntensity) {
    // Bright white then light grey: 22 only where 90-97 set intensity.
    struct Case {
        const char* name;
        ColourMode mode;
        std::string_view sgr;  // between the two characters
    };
    // The background is 1 on both sides, so no case expects a background code. In the 256-colour
    // and 24-bit modes the new foreground replaces the old one completely and there is no
    // intensity left over to clear.
    const Case cases[] = {
        {"16 colours", ColourMode::Sgr16, "\x1b[22;37m"},
        {"256 colours", ColourMode::Cube256, "\x1b[38;5;248m"},
        {"24-bit", ColourMode::Direct24, "\x1b[38;2;170;170;170m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalTraits traits;
        traits.colours = c.mode;
        Display d = textDisplay();
        put(d, 1, 1, "P", 15, 1);
        put(d, 1, 2, "Q", 7, 1);
        Renderer r;
        const std::string frame = renderFrame(r, d, traits, 80, 25);
        const std::size_t p = frame.find('P');
        const std::size_t q = frame.find('Q');
        ASSERT_NE(q, std::string::npos);
        EXPECT_EQ(frame.substr(p + 1, q - p - 1), c.sgr);
    }
}

// A blank shows nothing but its background, so its own foreground need not be sent. Following the
// attributes to the letter would cost one SGR to go from 14 to 7 after the A and a second one to
// come back before the B.
TEST(RendererText, BlanksKeepThePenForeground) {
    Display d = textDisplay();
    put(d, 2, 1, "A", 14, 1);
    put(d, 2, 2, "   ", 7, 1);  // blanks of another foreground on the same blue
    put(d, 2, 5, "B", 14, 1);
    Renderer r;
    std::string frame = renderFrame(r, d, TerminalTraits{}, 80, 25);
    std::size_t a = frame.find('A');
    std::size_t b = frame.find('B');
    EXPECT_EQ(frame.substr(a + 1, b - a - 1), "   ");
}

TEST(RendererText, BlankRunsAreErasedAndShownExactly) {
    struct Case {
        const char* name;
        int columns;
        int row, column, length, bg;  // the run of blanks the change makes
        std::string_view erase;       // "" when the blanks are written
    };
    // Column 30 with a length of 51 covers columns 30 to 80, the end of the page. EL erases to the
    // edge of the terminal, so it fits only where that edge is column 80. On 100 columns it would
    // paint 81 to 100 blue-green page background too, hence the counted ECH. For two blanks the
    // spaces themselves are shorter than an erase sequence.
    const Case cases[] = {
        {"inside a row, cells after it: ECH, then a move", 80, 5, 10, 30, 4, "\x1b[30X"},
        {"to the end of the row, page as wide as the terminal: EL", 80, 6, 30, 51, 2, "\x1b[K"},
        {"to the end of the row, wider terminal: ECH, nothing beyond the page", 100, 6, 30, 51, 2, "\x1b[51X"},
        {"two blanks: written", 80, 7, 10, 2, 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Display d = everyGlyphDisplay();
        VirtualTerminal vt(c.columns, 25);
        Renderer r;
        vt.feed(renderFrame(r, d, TerminalTraits{}, c.columns, 25));
        put(d, c.row, c.column, std::string(static_cast<std::size_t>(c.length), ' '), 14, c.bg);
        std::string frame = renderFrame(r, d, TerminalTraits{}, c.columns, 25);
        vt.feed(frame);
        expectPageShown(vt, d, 25);
        // Blanks that were written count as content and blanks that were erased do not. This tells
        // the two ways apart even though the screen looks the same after both.
        if (c.erase.empty()) {
            EXPECT_EQ(contentBytes(frame), std::string(static_cast<std::size_t>(c.length), ' '));
        } else {
            EXPECT_NE(frame.find(c.erase), std::string::npos);
            EXPECT_EQ(contentBytes(frame), "");
        }
        if (c.erase != "\x1b[K") {
            EXPECT_EQ(frame.find("\x1b[K"), std::string::npos);
        }
        // On an 80-column terminal this loop does not run. On the wider one it proves that the
        // erase left the columns beside the page in the terminal's default background.
        for (int column = 81; column <= c.columns; ++column) {
            EXPECT_EQ(vt.cell(c.row, column).bg, kDefaultColour) << "column " << column;
        }
        // Erased cells written over in another foreground, and erased again
        // on another background: the renderer's picture of them holds.
        put(d, c.row, c.column + 1, "ab", 10, c.bg);
        vt.feed(renderFrame(r, d, TerminalTraits{}, c.columns, 25));
        expectPageShown(vt, d, 25);
        // The modulo keeps the new background within 0-7 while making sure it differs from the old
        // one: 4 becomes 5, 2 becomes 3. All the blanks of the run therefore change and have to be
        // sent again.
        put(d, c.row, c.column, std::string(static_cast<std::size_t>(c.length), ' '), 7, (c.bg + 1) % 8);
        vt.feed(renderFrame(r, d, TerminalTraits{}, c.columns, 25));
        expectPageShown(vt, d, 25);
        // After the erase, the text over it and the second erase, an empty frame shows that the
        // renderer holds the page as finished, with no cell it still believes to be different.
        EXPECT_EQ(renderFrame(r, d, TerminalTraits{}, c.columns, 25), "");
    }
}

// Blanks on one background that end the page go with one erase to the end
// of the screen (ED) where the page fills the terminal, and never where the
// erase would reach past the page or the terminal erases in its own colours.
TEST(RendererText, BlanksToThePageEndAreErasedWithOneEd) {
    struct Case {
        const char* name;
        int columns, rows;
        bool backgroundErase;
        bool erased;
    };
    // ED needs three things at once: the last page row is the terminal's last row, the page is as
    // wide as the terminal, and erased cells take the current background. The last three cases
    // each take one of them away.
    const Case cases[] = {
        {"the page fills the terminal", 80, 25, true, true},
        {"24 rows: the page's 24 fill it", 80, 24, true, true},
        {"rows below the page", 80, 30, true, false},
        {"columns beside the page", 100, 25, true, false},
        {"the terminal erases in its default colours", 80, 25, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalTraits traits;
        traits.backgroundErase = c.backgroundErase;
        // On 24 rows the page is cut at row 24, and the end of the screen is then the end of what
        // is shown of the page. That is why this case may use ED although the display has 25 rows.
        const int pageRows = std::min(c.rows, 25);
        Display d = everyGlyphDisplay();
        VirtualTerminal vt(c.columns, c.rows);
        Renderer r;
        vt.feed(renderFrame(r, d, traits, c.columns, c.rows));
        // From the middle of row 12 to the end: blue blanks.
        put(d, 12, 37, std::string(44, ' '), 7, 1);
        // With columns 37 to 80 of row 12, the 44 blanks put above, this makes one unbroken run of
        // the same background down to the last cell of the page.
        for (int row = 13; row <= 25; ++row) put(d, row, 1, std::string(80, ' '), 7, 1);
        std::string frame = renderFrame(r, d, traits, c.columns, c.rows);
        vt.feed(frame);
        expectPageShown(vt, d, pageRows);
        EXPECT_EQ(frame.find("\x1b[J") != std::string::npos, c.erased);
        if (c.erased) {
            // The run is 1084 cells on 25 rows, 44 and 13 times 80. Less than 40 bytes is possible
            // only if one sequence clears them together.
            EXPECT_LT(frame.size(), 40u);
        }
        // For rows of the page the check starts at column 81, beside it, and for rows below the
        // page at column 1. Where the page fills the terminal, neither part has a cell to look at.
        for (int row = 1; row <= c.rows; ++row) {
            for (int column = row > pageRows ? 1 : 81; column <= c.columns; ++column)
                ASSERT_EQ(vt.cell(row, column).bg, kDefaultColour) << row << "," << column;
        }
        // Text written again over the erased cells, then erased again: the
        // renderer's picture of them holds.
        put(d, 20, 10, "abc", 14, 1);
        vt.feed(renderFrame(r, d, traits, c.columns, c.rows));
        expectPageShown(vt, d, pageRows);
        // The same area is blanked again on background 3 instead of 1, so the cells that still
        // held the earlier erase differ as well, not just the three letters on row 20.
        for (int row = 12; row <= 25; ++row)
            put(d, row, row == 12 ? 37 : 1, std::string(row == 12 ? 44 : 80, ' '), 7, 3);
        vt.feed(renderFrame(r, d, traits, c.columns, c.rows));
        expectPageShown(vt, d, pageRows);
        EXPECT_EQ(renderFrame(r, d, traits, c.columns, c.rows), "");
    }
}

TEST(RendererText, WithoutBackgroundEraseBlanksAreWritten) {
    TerminalTraits noErase;
    // This stands for a terminal whose erase sequences leave the default background and not the
    // current one. Blanks on a coloured background then have to be sent as spaces, however long
    // the run.
    noErase.backgroundErase = false;
    Display d = everyGlyphDisplay();
    VirtualTerminal vt(80, 25);
    Renderer r;
    vt.feed(renderFrame(r, d, noErase, 80, 25));
    put(d, 5, 10, std::string(30, ' '), 14, 4);
    put(d, 6, 30, std::string(51, ' '), 14, 2);
    std::string frame = renderFrame(r, d, noErase, 80, 25);
    vt.feed(frame);
    expectPageShown(vt, d, 25);
    // The letter X alone is enough to look for: the changed cells are all blanks, so an X in this
    // frame could only be the final byte of an ECH.
    EXPECT_EQ(frame.find("X"), std::string::npos) << "no ECH";
    EXPECT_EQ(frame.find("\x1b[K"), std::string::npos) << "no EL";
    EXPECT_EQ(contentBytes(frame), std::string(30 + 51, ' '));
}

TEST(RendererText, FortyColumnTextTakesTwoColumnsPerCell) {
    Display d = textDisplay();
    // At this width, cell n is shown at terminal column 2n - 1 and the column after it is filled
    // with a blank. Cell 1 goes to column 1, cell 2 to column 3, and cell 40 to column 79.
    d.width = 40;
    put(d, 3, 1, "Ab", 15, 1);
    put(d, 3, 40, "z", 12, 1);
    VirtualTerminal vt(80, 25);
    Renderer r;
    vt.feed(renderFrame(r, d, TerminalTraits{}, 80, 25));
    EXPECT_EQ(vt.text(3, 1, 4), "A b ");
    EXPECT_EQ(vt.cell(3, 79).ch, U'z');
    // The filling column has to carry the cell's own colours. With the default background there, a
    // coloured area would show as stripes.
    EXPECT_EQ(vt.cell(3, 80).bg, 1);
    EXPECT_EQ(vt.cell(3, 2).fg, 15);
}

// --- Resizing and redraws ----------------------------------------------------

TEST(RendererSize, SmallTerminalShowsNoticeThenThePageAgain) {
    Display d = everyGlyphDisplay();
    VirtualTerminal vt(70, 20);
    Renderer r;
    std::string notice = renderFrame(r, d, TerminalTraits{}, 70, 20);
    vt.feed(notice);
    // Every row of this display shows something, row 1 too: it needs 24 rows.
    std::string wanted = smallTerminalNotice(70, 20, 24);
    EXPECT_NE(wanted.find("80x24"), std::string::npos);
    EXPECT_NE(wanted.find("70x20"), std::string::npos);
    // The notice is wrapped and centred: every word is on the screen, and no
    // cell of the page is.
    std::string screen;
    // The rows are joined into one string because the notice is wrapped to the terminal's width.
    // The test looks for single words, which stay whole wherever the lines break.
    for (int row = 1; row <= 20; ++row) screen += vt.text(row, 1, 70) + "\n";
    for (std::string_view word : {"reattanze", "80x24", "(ora", "70x20)"})
        EXPECT_NE(screen.find(word), std::string::npos) << word;
    // The glyph of byte 0x01 is in the every-glyph page and not in the notice, so finding it would
    // mean that part of the page had been drawn.
    EXPECT_EQ(screen.find(utf8(cp437ToUnicode(0x01))), std::string::npos);
    EXPECT_EQ(renderFrame(r, d, TerminalTraits{}, 70, 20), "") << "the notice stands; nothing else is written";

    put(d, 12, 30, "changed while small", 14, 1);
    // While the notice stands, a change on row 12 does not touch the screen. The display keeps it
    // all the same, and the comparison after the last resize below includes it.
    EXPECT_EQ(renderFrame(r, d, TerminalTraits{}, 70, 20), "");

    vt.resize(80, 24);
    // The renderer is told 79 columns, one too few, whatever the emulator's size is. The notice
    // names the current size, so it must be written again although the page is still refused. This
    // frame is not fed to the emulator.
    std::string narrow = renderFrame(r, d, TerminalTraits{}, 79, 24);
    EXPECT_NE(narrow, "") << "a new size shows a new notice";
    vt.resize(100, 30);
    vt.feed(renderFrame(r, d, TerminalTraits{}, 100, 30));
    expectPageShown(vt, d, 25);
    for (int c = 81; c <= 100; ++c) EXPECT_EQ(vt.cell(5, c).ch, U' ') << "the notice is gone, column " << c;
}

// A text page as the screens draw one: row 1 blank on blue, glyphs in every
// colour on rows 2-24, row 25 as the mode switch left it.
Display framedDisplay() {
    Display d = everyGlyphDisplay();
    put(d, 1, 1, std::string(80, ' '), 15, 1);
    return d;
}

// The terminal's text, its rows joined with newlines.
std::string screenText(const VirtualTerminal& vt, int columns, int rows) {
    std::string screen;
    for (int row = 1; row <= rows; ++row) screen += vt.text(row, 1, columns) + "\n";
    return screen;
}

TEST(RendererSize, WhichSizesShowThePage) {
    // The variants differ in what row 1 shows. If it is blank on one background and without the
    // cursor, it can be given up, and 23 rows are enough. Otherwise the page needs 24.
    enum class Page { Framed, RowOneWritten, RowOneInTwoColours, CursorOnRowOne, Title };
    struct Case {
        const char* name;
        int columns, rows;
        Page page;
        int noticeRows;  // the rows the notice asks for; 0: the page shows
    };
    const Case cases[] = {
        {"80x23: the page without its blank row 1", 80, 23, Page::Framed, 0},
        {"80x24", 80, 24, Page::Framed, 0},
        {"132x43", 132, 43, Page::Framed, 0},
        {"79x23: one column short", 79, 23, Page::Framed, 23},
        {"80x22: one row short", 80, 22, Page::Framed, 23},
        {"79x25", 79, 25, Page::Framed, 23},
        {"71x20, kitty's default window", 71, 20, Page::Framed, 23},
        {"80x23, a character on row 1: it needs 24", 80, 23, Page::RowOneWritten, 24},
        {"80x23, two backgrounds on row 1", 80, 23, Page::RowOneInTwoColours, 24},
        {"80x23, the cursor on row 1", 80, 23, Page::CursorOnRowOne, 24},
        {"80x24, a character on row 1", 80, 24, Page::RowOneWritten, 0},
        {"80x23: the title", 80, 23, Page::Title, 0},
        {"80x22: the title", 80, 22, Page::Title, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPlatform platform("");
        Console console(platform);
        Display d = framedDisplay();
        if (c.page == Page::RowOneWritten) put(d, 1, 40, "x", 15, 1);
        // The cell is still a space. Only its background differs from the rest of the row, which
        // is already something the user would lose if row 1 were left out.
        if (c.page == Page::RowOneInTwoColours) put(d, 1, 40, " ", 15, 4);
        if (c.page == Page::CursorOnRowOne) {
            d.cursorVisible = true;
            d.cursorRow = 1;
        }
        if (c.page == Page::Title) {
            // The title is a graphics page, so it is drawn through the console calls and the
            // finished display is copied out of it, in place of the text page made above.
            setDisplayMode(console, DisplayMode::Graphics320x200);
            setColor(console, 9, 1);
            moveCursor(console, 24, 6);
            writeText(console, "premere un tasto per iniziare");
            d = console.display;
        }
        VirtualTerminal vt(c.columns, c.rows);
        Renderer r;
        vt.feed(renderFrame(r, d, TerminalTraits{}, c.columns, c.rows));
        const std::string screen = screenText(vt, c.columns, c.rows);
        if (c.noticeRows > 0) {
            // The closing parenthesis ties the match to the current size. The size the notice asks
            // for also has the form columns x rows, but stands before the parenthesis.
            const std::string size = std::to_string(c.columns) + "x" + std::to_string(c.rows) + ")";
            EXPECT_NE(screen.find("80x" + std::to_string(c.noticeRows)), std::string::npos) << screen;
            EXPECT_NE(screen.find(size), std::string::npos) << screen;
            continue;
        }
        EXPECT_EQ(screen.find("(ora"), std::string::npos) << screen;
        if (c.page == Page::Title) {
            // The text of the 320x200 mode is 40 columns wide, so each letter takes two terminal
            // columns and the words appear with a blank after each letter.
            EXPECT_NE(screen.find("p r e m e r e"), std::string::npos) << screen;
        } else {
            // On 23 rows the page gives up its blank row 1, and the terminal's first row shows
            // page row 2. On 24 rows or more nothing is shifted.
            const int firstRow = c.rows == 23 ? 2 : 1;
            expectPageShown(vt, d, std::min(c.rows, 25) - firstRow + 1, firstRow);
        }
    }
}

TEST(RendererSize, OnTwentyThreeRowsThePageStandsOneRowUp) {
    TerminalTraits traits;
    Display d = framedDisplay();
    d.cursorVisible = true;
    d.cursorShape = CursorShape::Underline;
    d.cursorRow = 12;
    d.cursorColumn = 33;
    VirtualTerminal vt(80, 23);
    Renderer r;
    vt.feed(renderFrame(r, d, traits, 80, 23));
    expectPageShown(vt, d, 23, 2);
    EXPECT_EQ(vt.scrolledOff, 23) << "the user's screen went up into the scrollback, nothing of the page";
    // The cursor moves up with the page: page row 12 stands on terminal row 11. The column is not
    // affected.
    EXPECT_EQ(vt.cursorRow(), 11);
    EXPECT_EQ(vt.cursorColumn(), 33);

    // A change on row 24 lands on the terminal's last row, and the cursor with it.
    put(d, 24, 10, "X", 14, 1);
    d.cursorRow = 24;
    d.cursorColumn = 11;
    vt.feed(renderFrame(r, d, traits, 80, 23));
    EXPECT_EQ(vt.cell(23, 10).ch, U'X');
    EXPECT_EQ(vt.cursorRow(), 23);
    EXPECT_EQ(vt.cursorColumn(), 11);

    // The redraw in full after a resize signal or a stop.
    vt.feed("\x1b[0m\x1b[2J\x1b[5;5Hsomething else wrote here");
    // The renderer cannot see that something else wrote on the screen, so its picture must be
    // declared out of date. The redraw has to keep the one-row shift and, as the scrollback count
    // below shows, must not push anything further off the screen.
    forceFullRedraw(r);
    vt.feed(renderFrame(r, d, traits, 80, 23));
    expectPageShown(vt, d, 23, 2);
    EXPECT_EQ(vt.cursorRow(), 23);
    EXPECT_EQ(vt.scrolledOff, 23);

    // At the end the cursor goes to column 1 below the page: the page moves
    // up a row, its row 2 into the scrollback.
    vt.feed(endSequence(r, traits, ""));
    // The page fills all 23 rows and there is no free row below it for the shell. One scroll makes
    // room: the count goes from 23 to 24, page rows 3 to 24 stand on terminal rows 1 to 22, and
    // the cursor is at the start of row 23.
    EXPECT_EQ(vt.cursorRow(), 23);
    EXPECT_EQ(vt.cursorColumn(), 1);
    EXPECT_EQ(vt.scrolledOff, 24);
    expectPageShown(vt, d, 22, 3);
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(vt.cell(23, c).bg, kDefaultColour) << "the shell's row, column " << c;
}

TEST(RendererSize, ResizingBetweenTwentyThreeAndTwentyFourRowsRedrawsThePage) {
    Display d = framedDisplay();
    d.cursorVisible = true;
    d.cursorRow = 20;
    d.cursorColumn = 50;
    VirtualTerminal vt(80, 24);
    Renderer r;
    // The sizes go down, up and down again, with one renderer throughout. Each step moves the
    // whole page by one row, so a frame that sent only changed cells against the old position
    // would leave rows in the wrong place.
    for (int rows : {24, 23, 24, 23}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        vt.resize(80, rows);
        vt.feed(renderFrame(r, d, TerminalTraits{}, 80, rows));
        const int firstRow = rows == 23 ? 2 : 1;
        expectPageShown(vt, d, rows, firstRow);
        // Page row 20 is terminal row 20 on 24 rows, and 20 - (2 - 1) = 19 on 23 rows.
        EXPECT_EQ(vt.cursorRow(), 20 - (firstRow - 1));
        EXPECT_EQ(vt.cursorColumn(), 50);
    }
}

TEST(RendererSize, OnTwentyThreeRowsANoticeStandsWhileRowOneShowsSomething) {
    Display d = framedDisplay();
    VirtualTerminal vt(70, 20);
    Renderer r;
    vt.feed(renderFrame(r, d, TerminalTraits{}, 70, 20));
    EXPECT_NE(screenText(vt, 70, 20).find("80x23"), std::string::npos);
    // A page that writes on row 1 needs a row more: the notice says so.
    put(d, 1, 1, "ruler", 15, 1);
    // The terminal's size is the same as before, so it is the change in the rows needed that makes
    // the renderer write the notice again.
    vt.feed(renderFrame(r, d, TerminalTraits{}, 70, 20));
    EXPECT_NE(screenText(vt, 70, 20).find("80x24"), std::string::npos);

    vt.resize(80, 23);
    vt.feed(renderFrame(r, d, TerminalTraits{}, 80, 23));
    // The width is enough and the row count is the one the earlier notice asked for, but row 1 now
    // holds text. The notice must stay, with the new need and the new size.
    EXPECT_NE(screenText(vt, 80, 23).find("80x24 (ora 80x23)"), std::string::npos);
    // Row 1 blank again (a new page): the page is back, one row up.
    put(d, 1, 1, "     ", 15, 1);
    vt.feed(renderFrame(r, d, TerminalTraits{}, 80, 23));
    expectPageShown(vt, d, 23, 2);
}

TEST(RendererSize, ForcedRedrawRepairsACorruptedScreen) {
    Display d = everyGlyphDisplay();
    VirtualTerminal vt(80, 25);
    Renderer r;
    vt.feed(renderFrame(r, d, TerminalTraits{}, 80, 25));
    vt.feed("\x1b[0m\x1b[2J\x1b[5;5Hsomething else wrote here");
    // The display has not changed since the last frame, so without this call the next frame would
    // be empty and the foreign text would stay on the screen.
    forceFullRedraw(r);
    vt.feed(renderFrame(r, d, TerminalTraits{}, 80, 25));
    expectPageShown(vt, d, 25);
}

TEST(RendererSize, FirstFrameKeepsTheUserScreenInTheScrollback) {
    VirtualTerminal vt(80, 25);
    vt.feed("$ reattanze\r\n");
    Renderer r;
    Display d = textDisplay();
    vt.feed(renderFrame(r, d, TerminalTraits{}, 80, 25));
    // All 25 rows of the terminal go up, blank ones included, so the first frame starts on a
    // cleared screen and the shell's line is still there to scroll back to. The 11 blanks checked
    // next cover the length of that line.
    EXPECT_EQ(vt.scrolledOff, 25);
    EXPECT_EQ(vt.text(1, 1, 11), "           ");
}

TEST(RendererSize, UnknownSizeIsTakenAsTheFullPage) {
    Display d = everyGlyphDisplay();
    VirtualTerminal vt(80, 25);
    Renderer r;
    // A size of 0x0 must not count as a terminal that is too small, or the notice would appear
    // wherever the size cannot be found out. It is drawn as 80x25.
    vt.feed(renderFrame(r, d, TerminalTraits{}, 0, 0));
    expectPageShown(vt, d, 25);
}

// --- Sizes of typical frames ---------------------------------------------------

// A result page like the program's: the frame with its grid, the header and
// six bobbin rows.
void drawResultPageLike(Display& d, int column, const std::array<std::array<const char*, 5>, 6>& rows, const char* kr,
                        const char* width) {
    // Blanking rows 2 to 24 first lets the function be called again on a used display without
    // leftovers of the previous page. Rows 1 and 25 are left alone.
    for (int r = 2; r <= 24; ++r) put(d, r, 1, std::string(80, ' '), 15, 1);
    // A corner, 76 line characters and a corner make 78 cells, columns 2 to 79. The side bars at 2
    // and 79 meet them, and a blue margin of one column is left on each side.
    std::string top = "\xda" + std::string(76, '\xc4') + "\xbf";
    std::string divider = "\xc3" + std::string(76, '\xc4') + "\xb4";
    put(d, 2, 2, top, 15, 1);
    for (int r = 3; r <= 23; ++r) {
        put(d, r, 2, "\xb3", 15, 1);
        put(d, r, 79, "\xb3", 15, 1);
    }
    put(d, 4, 2, divider, 15, 1);
    put(d, 22, 2, divider, 15, 1);
    for (int r = 9; r <= 21; r += 2) put(d, r, 2, divider, 15, 1);
    for (int r = 10; r <= 20; r += 2)
        for (int c : {16, 32, 48, 64}) put(d, r, c, "\xb3", 15, 1);
    put(d, 24, 2, "\xc0" + std::string(76, '\xc4') + "\xd9", 15, 1);
    put(d, 3, 3, " " + std::to_string(column) + " ", 12, 1);
    put(d, 3, 35, std::string("COLONNA ") + width, 12, 1);
    put(d, 5, 4, "B =", 11, 1);
    put(d, 5, 8, "1.10", 11, 1);
    put(d, 5, 52, "Kr =", 11, 1);
    put(d, 5, 57, kr, 11, 1);
    put(d, 5, 67, "Classe = B", 11, 1);
    put(d, 7, 5, "Rocchetto", 14, 1);
    put(d, 7, 21, "Potenza", 14, 1);
    put(d, 23, 24, "<A>vanti    <I>ndietro    <F>ine", 7, 1);
    // The six data rows are 10, 12 and so on to 20, the rows that the dividers above leave free.
    // Values must be drawn after the grid, since a later put replaces what is in its cells.
    for (int j = 0; j < 6; ++j) {
        int row = 10 + 2 * j;
        put(d, row, 4, std::string(10, ' '), 15, 1);
        const int columns[5] = {5, 22, 39, 54, 69};
        for (int k = 0; k < 5; ++k)
            put(d, row, columns[k], rows[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)], 15, 1);
    }
}

TEST(RendererBytes, TypicalFramesStaySmall) {
    const std::array<std::array<const char*, 5>, 6> column1{{{" 25 x 25", " 113", "5.32", "12.97", "0.1419"},
                                                             {" 25 x 30", " 135", "5.27", "11.43", "0.1703"},
                                                             {" 25 x 35", " 156", "5.23", "10.33", "0.1987"},
                                                             {" 25 x 40", " 177", "5.19", " 9.51", "0.2271"},
                                                             {" 25 x 45", " 198", "5.16", " 8.86", "0.2555"},
                                                             {" 25 x 50", " 219", "5.13", " 8.35", "0.2839"}}};
    const std::array<std::array<const char*, 5>, 6> column2{{{" 28 x 28", " 160", "5.05", "11.61", "0.1779"},
                                                             {" 28 x 34", " 194", "5.00", "10.06", "0.2160"},
                                                             {" 28 x 40", " 228", "4.96", " 8.96", "0.2541"},
                                                             {" 28 x 45", " 257", "4.93", " 8.25", "0.2859"},
                                                             {" 28 x 50", " 285", "4.91", " 7.68", "0.3176"},
                                                             {" 28 x 56", " 319", "4.88", " 7.12", "0.3557"}}};
    Display d = textDisplay();
    drawResultPageLike(d, 1, column1, "0.32", "25");
    VirtualTerminal vt(80, 25);
    Renderer r;
    std::string full = renderFrame(r, d, TerminalTraits{}, 80, 25);
    vt.feed(full);
    expectPageShown(vt, d, 25);

    // The character has the same colours, 15 on 1, as the bottom frame on row 24, the last thing
    // drawn on the page. That is why the exact comparison below can expect a cursor move and the
    // digit without any SGR.
    put(d, 12, 40, "9", 15, 1);
    std::string one = renderFrame(r, d, TerminalTraits{}, 80, 25);
    vt.feed(one);

    // The whole page is built anew, grid included, but the renderer compares the finished display
    // with what it last sent. Only cells whose final content differs cost bytes, and the 9 put in
    // above is among them.
    drawResultPageLike(d, 2, column2, "0.33", "28");
    std::string page = renderFrame(r, d, TerminalTraits{}, 80, 25);
    vt.feed(page);
    expectPageShown(vt, d, 25);

    // The sizes are also recorded as test properties, which lets a report follow them while they
    // are still within the limits checked below.
    RecordProperty("full_page_bytes", static_cast<int>(full.size()));
    RecordProperty("one_character_bytes", static_cast<int>(one.size()));
    RecordProperty("column_change_bytes", static_cast<int>(page.size()));
    std::printf("full page %zu B, one character %zu B, column 1 -> 2 %zu B\n", full.size(), one.size(), page.size());
    // Row 25's black went first, in one erase to the end of the screen, so
    // the pen holds the page's blue. One character in one place goes out bare.
    EXPECT_EQ(one, "\x1b[12;40H9");
    // The grid and the labels are the same on both pages and only the numbers differ. A column
    // change that costs a quarter of the full page or more would mean that unchanged cells are
    // being sent again.
    EXPECT_LT(page.size(), full.size() / 4);
}

}  // namespace
