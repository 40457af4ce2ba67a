// The renderer's cursor, checked through a real terminal emulator: shapes,
// visibility, bare and wrapped frames, the start and the end sequences.

#include "terminal/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/graphics.h"
#include "support/kitty_transmission.h"
#include "support/page_checks.h"
#include "support/scripted_platform.h"
#include "support/sixel_decoder.h"
#include "support/virtual_terminal.h"
#include "terminal/kitty_image.h"
#include "terminal/page_cells.h"
#include "terminal/sixel_image.h"

namespace {

// --- Cursor --------------------------------------------------------------------

TEST(RendererCursor, ShapesAndVisibility) {
    struct Case {
        const char* name;
        bool linux;
        CursorShape shape;
        std::string_view sequence;
    };
    const Case cases[] = {
        {"overwrite: steady underline", false, CursorShape::Underline, "\x1b[4 q"},
        {"insert: steady block", false, CursorShape::HalfBlock, "\x1b[2 q"},
        {"Linux overwrite: underline", true, CursorShape::Underline, "\x1b[?2c"},
        {"Linux insert: lower half", true, CursorShape::HalfBlock, "\x1b[?4c"},
        {"Linux start: default", true, CursorShape::Start, "\x1b[?0c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalTraits traits;
        traits.linuxConsole = c.linux;
        EXPECT_EQ(cursorShapeSequence(traits, c.shape, "2"), c.sequence);
    }

    TerminalTraits traits;
    Display d = textDisplay();
    VirtualTerminal vt(80, 25);
    Renderer r("1");
    vt.feed(startSequence(traits));
    EXPECT_FALSE(vt.cursorVisible);
    vt.feed(renderFrame(r, d, traits, 80, 25));
    EXPECT_FALSE(vt.cursorVisible);

    d.cursorVisible = true;
    d.cursorShape = CursorShape::Underline;
    d.cursorRow = 12;
    d.cursorColumn = 33;
    vt.feed(renderFrame(r, d, traits, 80, 25));
    EXPECT_TRUE(vt.cursorVisible);
    EXPECT_EQ(vt.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_FALSE(vt.cursorBlink);
    EXPECT_EQ(vt.cursorRow(), 12);
    EXPECT_EQ(vt.cursorColumn(), 33);
    EXPECT_EQ(renderFrame(r, d, traits, 80, 25), "");

    // Typing at the cursor: the character and the new shape, nothing else.
    put(d, 12, 33, "7", 15, 1);
    d.cursorColumn = 34;
    d.cursorShape = CursorShape::HalfBlock;
    std::string typed = renderFrame(r, d, traits, 80, 25);
    EXPECT_EQ(typed, "\x1b[97;44m7\x1b[2 q");
    vt.feed(typed);
    EXPECT_TRUE(vt.cursorVisible);
    EXPECT_EQ(vt.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
    EXPECT_EQ(vt.cursorColumn(), 34);

    // Pending (one past the last column) shows in the last column.
    d.cursorColumn = 81;
    vt.feed(renderFrame(r, d, traits, 80, 25));
    EXPECT_EQ(vt.cursorColumn(), 80);

    d.cursorVisible = false;
    d.cursorShape = CursorShape::Start;
    std::string hidden = renderFrame(r, d, traits, 80, 25);
    EXPECT_NE(hidden.find("\x1b[1 q"), std::string::npos) << "the user's shape comes back";
    vt.feed(hidden);
    EXPECT_FALSE(vt.cursorVisible);
    EXPECT_TRUE(vt.cursorBlink);

    TerminalTraits linuxConsole;
    linuxConsole.linuxConsole = true;
    VirtualTerminal console(80, 25);
    Renderer lr;
    d.cursorVisible = true;
    d.cursorShape = CursorShape::Underline;
    console.feed(renderFrame(lr, d, linuxConsole, 80, 25));
    d.cursorShape = CursorShape::HalfBlock;
    console.feed(renderFrame(lr, d, linuxConsole, 80, 25));
    EXPECT_EQ(console.privateCsi, (std::vector<std::string>{"?2c", "?4c"}));
    EXPECT_EQ(console.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK) << "no DECSCUSR on the Linux console";
}

TEST(RendererCursor, SmallFramesGoOutBareLargerOnesWrapped) {
    struct Step {
        const char* name;
        int row, column;  // a change: cells from here ("" for none)
        std::string_view cells;
        int cursorColumn;        // the cursor's column afterwards, on row 8
        std::string_view frame;  // the whole frame, or its start and end when wrapped
        bool wrapped;
    };
    const Step steps[] = {
        {"typed at the cursor: the character alone", 8, 41, "2", 42, "2", false},
        {"rubbed out: back, a blank, back", 8, 41, " ", 41, "\b \b", false},
        {"the cursor moved only", 8, 41, "", 40, "\b", false},
        {"two places: wrapped, the cursor left shown", 3, 5, "A", 40, "", true},
    };
    // A field of white on blue at row 8, its first character typed: the pen
    // now holds the field's colours.
    TerminalTraits synchronized;
    synchronized.synchronizedOutput = true;
    Display d = textDisplay();
    put(d, 8, 40, std::string(10, ' '), 15, 1);
    d.cursorVisible = true;
    d.cursorShape = CursorShape::Underline;
    d.cursorRow = 8;
    d.cursorColumn = 40;
    VirtualTerminal vt(80, 25);
    Renderer r;
    vt.feed(startSequence(synchronized));
    vt.feed(renderFrame(r, d, synchronized, 80, 25));
    put(d, 8, 40, "3", 15, 1);
    d.cursorColumn = 41;
    vt.feed(renderFrame(r, d, synchronized, 80, 25));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        put(d, step.row, step.column, step.cells, 15, 1);
        if (step.wrapped) put(d, 20, 60, "B", 14, 1);
        d.cursorColumn = step.cursorColumn;
        std::string frame = renderFrame(r, d, synchronized, 80, 25);
        if (step.wrapped) {
            // Synchronized: the terminal shows the cursor only where the frame leaves it.
            EXPECT_EQ(frame.rfind("\x1b[?2026h", 0), 0u);
            EXPECT_EQ(frame.substr(frame.size() - 8), "\x1b[?2026l");
            EXPECT_EQ(frame.find("\x1b[?25"), std::string::npos) << "the cursor is neither hidden nor shown";
        } else {
            EXPECT_EQ(frame, step.frame);
        }
        vt.feed(frame);
        expectPageShown(vt, d, 25);
        EXPECT_TRUE(vt.cursorVisible);
        EXPECT_EQ(vt.cursorRow(), 8);
        EXPECT_EQ(vt.cursorColumn(), step.cursorColumn);
    }

    // Leaving the field: the cursor goes first, then the one change (in
    // white again after the yellow B).
    put(d, 8, 40, "7", 15, 1);
    d.cursorVisible = false;
    std::string leaving = renderFrame(r, d, synchronized, 80, 25);
    EXPECT_EQ(leaving, "\x1b[?25l\x1b[97m7");
    vt.feed(leaving);
    EXPECT_FALSE(vt.cursorVisible);
    expectPageShown(vt, d, 25);
}

// Without synchronized output a terminal paints between the reads it takes
// a frame in, and Linux passes a write on in pieces of 2048 bytes: a frame
// that fits in one piece leaves a visible cursor shown, a longer one hides it
// while its cells change. Between the pieces the cursor is never seen
// anywhere but its place.
TEST(RendererCursor, UnsynchronizedFramesHideTheCursorOnlyWhenTheyComeInPieces) {
    constexpr std::size_t kPiece = 2048;
    for (bool longFrame : {false, true}) {
        SCOPED_TRACE(longFrame ? "every glyph in its colours: several pieces" : "two places: one piece");
        Display d = textDisplay();
        d.cursorVisible = true;
        d.cursorRow = 8;
        d.cursorColumn = 40;
        VirtualTerminal vt(80, 25);
        Renderer r;
        const TerminalTraits plain;
        vt.feed(renderFrame(r, d, plain, 80, 25));
        if (longFrame) {
            d = everyGlyphDisplay();
            d.cursorVisible = true;
            d.cursorRow = 8;
            d.cursorColumn = 40;
        } else {
            put(d, 3, 5, "A", 15, 1);
            put(d, 20, 60, "B", 14, 1);
        }
        const std::string frame = renderFrame(r, d, plain, 80, 25);
        EXPECT_EQ(frame.find("2026"), std::string::npos);
        if (longFrame) {
            EXPECT_GT(frame.size(), kPiece);
            EXPECT_EQ(frame.rfind("\x1b[?25l", 0), 0u);
            EXPECT_EQ(frame.substr(frame.size() - 6), "\x1b[?25h");
        } else {
            EXPECT_LE(frame.size(), kPiece);
            EXPECT_EQ(frame.find("\x1b[?25"), std::string::npos) << "the cursor is neither hidden nor shown";
        }
        for (std::size_t at = 0; at < frame.size(); at += kPiece) {
            vt.feed(std::string_view(frame).substr(at, kPiece));
            if (!vt.cursorVisible) continue;
            EXPECT_EQ(vt.cursorRow(), 8) << "after " << at + kPiece << " bytes";
            EXPECT_EQ(vt.cursorColumn(), 40) << "after " << at + kPiece << " bytes";
        }
        expectPageShown(vt, d, 25);
        EXPECT_TRUE(vt.cursorVisible);
    }
}

TEST(RendererCursor, ContinueAfterAStopGivesTheCursorBack) {
    TerminalTraits traits;
    Display d = everyGlyphDisplay();
    d.cursorVisible = true;
    d.cursorShape = CursorShape::Underline;
    d.cursorRow = 8;
    d.cursorColumn = 20;
    VirtualTerminal vt(80, 25);
    Renderer r;
    vt.feed(startSequence(traits));
    std::string first = renderFrame(r, d, traits, 80, 25);
    EXPECT_EQ(countOf(first, " q"), 1u) << "the user's own shape is not touched at the start";
    vt.feed(first);
    // The stop gives the terminal back as the user had it; the continue starts again.
    vt.feed(endSequence(r, traits, "2"));
    vt.feed(startSequence(traits));
    EXPECT_FALSE(vt.cursorVisible);
    EXPECT_EQ(vt.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
    forceFullRedraw(r);
    vt.feed(renderFrame(r, d, traits, 80, 25));
    expectPageShown(vt, d, 25);
    EXPECT_TRUE(vt.cursorVisible);
    EXPECT_EQ(vt.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
    EXPECT_EQ(vt.cursorRow(), 8);
    EXPECT_EQ(vt.cursorColumn(), 20);
}

TEST(RendererCursor, EndLeavesThePageAndPutsTheCursorBelowIt) {
    struct Case {
        const char* name;
        int rows;
        std::string_view saved;
        std::string_view shape;
        int cursorRow;
        int scrolled;
    };
    const Case cases[] = {
        {"tall terminal: row 25", 40, "2", "\x1b[2 q", 25, 0},
        {"25 rows: row 25", 25, "2 q", "\x1b[2 q", 25, 0},
        {"24 rows: the page moves up one line", 24, "", "\x1b[0 q", 24, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Display d = everyGlyphDisplay();
        d.cursorVisible = true;
        d.cursorShape = CursorShape::Underline;
        d.cursorRow = 8;
        VirtualTerminal vt(80, c.rows);
        Renderer r;
        vt.feed(renderFrame(r, d, TerminalTraits{}, 80, c.rows));
        int before = vt.scrolledOff;
        std::string end = endSequence(r, TerminalTraits{}, c.saved);
        vt.feed(end);
        EXPECT_NE(end.find(c.shape), std::string::npos);
        EXPECT_NE(end.find("\x1b[0m"), std::string::npos);
        EXPECT_NE(end.find("\x1b[?2004l"), std::string::npos);
        EXPECT_TRUE(vt.cursorVisible);
        EXPECT_EQ(vt.cursorRow(), c.cursorRow);
        EXPECT_EQ(vt.cursorColumn(), 1);
        EXPECT_EQ(vt.scrolledOff - before, c.scrolled);
        // The last page row stays on the screen above the cursor; the
        // prompt's row shows the terminal's own colours, not the page's black.
        EXPECT_EQ(vt.cell(c.cursorRow - 1, 1).ch, cp437ToUnicode(d.cells[23][0].ch));
        for (int column = 1; column <= 80; ++column) {
            SCOPED_TRACE("column " + std::to_string(column));
            EXPECT_EQ(vt.cell(c.cursorRow, column).ch, U' ');
            EXPECT_EQ(vt.cell(c.cursorRow, column).bg, kDefaultColour);
        }
    }
    EXPECT_NE(startSequence(TerminalTraits{}).find("\x1b[?2004h"), std::string::npos);
    EXPECT_EQ(startSequence(TerminalTraits{}).find("\x1b[?1049h"), std::string::npos);
}

TEST(RendererCursor, EndSendsEachResetOnce) {
    struct Case {
        const char* name;
        bool visible;
        CursorShape shape;
        bool redrawPending;         // a stop or resize: the terminal's cursor is not known
        std::size_t shapes, shows;  // in the end sequence
    };
    const Case cases[] = {
        {"the page left an underline cursor", true, CursorShape::Underline, false, 1, 0},
        {"the page left the user's cursor", true, CursorShape::Start, false, 0, 0},
        {"the page left the cursor hidden", false, CursorShape::Start, false, 0, 1},
        {"the cursor not known", true, CursorShape::Start, true, 1, 1},
    };
    TerminalTraits traits;
    traits.synchronizedOutput = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Display d = textDisplay();
        put(d, 3, 3, "COLONNA", 12, 1);
        d.cursorVisible = true;
        d.cursorShape = CursorShape::Underline;
        VirtualTerminal vt(80, 25);
        vt.feed("\x1b[2 q");  // the user's steady block
        Renderer r("2");
        vt.feed(startSequence(traits));
        vt.feed(renderFrame(r, d, traits, 80, 25));
        d.cursorVisible = c.visible;
        d.cursorShape = c.shape;
        put(d, 10, 3, "1", 15, 1);
        put(d, 20, 3, "2", 15, 1);
        vt.feed(renderFrame(r, d, traits, 80, 25));
        if (c.redrawPending) forceFullRedraw(r);
        const std::string end = endSequence(r, traits, "2");
        EXPECT_EQ(countOf(end, " q"), c.shapes);
        EXPECT_EQ(countOf(end, "\x1b[?25h"), c.shows);
        EXPECT_EQ(countOf(end, "2026"), 0u) << "no frame is left open";
        EXPECT_EQ(countOf(end, "\x1b[0m"), 1u);
        vt.feed(end);
        EXPECT_TRUE(vt.cursorVisible);
        EXPECT_EQ(vt.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
        EXPECT_FALSE(vt.cursorBlink) << "the user's steady block";
    }
}

// A terminal that did not report its cursor shape (rxvt-unicode, tmux): the
// end sends no shape where the run never changed it, and otherwise the
// shape the terminal is known to start with.
TEST(RendererCursor, AShapeNotReportedIsLeftAloneOrGivenBackAsTheTerminalsDefault) {
    struct Case {
        const char* name;
        int defaultShape;
        bool fieldShown;       // a form field showed the underline cursor
        bool stopped;          // a stop and continue came before the end
        std::string_view end;  // the shape sent at the end; empty: none
        bool blinking;         // the terminal's cursor after the end
    };
    const Case cases[] = {
        {"urxvt, title only", 2, false, false, "", false},
        {"urxvt, title only, stopped", 2, false, true, "", false},
        {"urxvt, a field", 2, true, false, "\x1b[2 q", false},
        {"urxvt, a field, stopped", 2, true, true, "\x1b[2 q", false},
        {"unknown terminal, a field", 0, true, false, "\x1b[0 q", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalTraits traits;
        traits.defaultCursorShape = c.defaultShape;
        VirtualTerminal vt(80, 25);
        vt.feed("\x1b[2 q");  // the terminal's own steady block
        Renderer r("");
        vt.feed(startSequence(traits));
        Display d = textDisplay();
        vt.feed(renderFrame(r, d, traits, 80, 25));
        if (c.fieldShown) {
            d.cursorVisible = true;
            d.cursorShape = CursorShape::Underline;
            vt.feed(renderFrame(r, d, traits, 80, 25));
            EXPECT_EQ(vt.cursorShape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
        }
        if (c.stopped) forceFullRedraw(r);
        const std::string end = endSequence(r, traits, "");
        EXPECT_EQ(countOf(end, " q"), c.end.empty() ? 0u : 1u);
        if (!c.end.empty()) {
            EXPECT_NE(end.find(c.end), std::string::npos);
        }
        vt.feed(end);
        EXPECT_EQ(vt.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
        EXPECT_EQ(vt.cursorBlink, c.blinking);
        EXPECT_TRUE(vt.cursorVisible);
    }
}

// A frame cut short anywhere (a stop or a termination while the terminal
// did not read) and then the end for a cut frame: whatever sequence the cut
// left open, the terminal ends with the user's cursor shown below the page
// and the prompt's row in its own colours.
TEST(RendererCursor, AFrameCutAnywhereEndsCleanly) {
    TerminalTraits traits;
    traits.synchronizedOutput = true;
    traits.colours = ColourMode::Direct24;
    Display d = everyGlyphDisplay();
    d.cursorVisible = true;
    d.cursorShape = CursorShape::Underline;
    Renderer r("2");
    const std::string frame = renderFrame(r, d, traits, 80, 25);
    const std::string end = endSequenceAfterCutFrame(r, traits, "2");
    EXPECT_EQ(countOf(end, "\x1b[?2026l"), 1u);
    for (std::size_t cut = 0; cut < frame.size(); cut += cut < 64 ? 1 : 29) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " of " + std::to_string(frame.size()) + " bytes");
        VirtualTerminal vt(80, 25);
        vt.feed("\x1b[2 q");
        vt.feed(startSequence(traits));
        vt.feed(frame.substr(0, cut));
        vt.feed(end);
        ASSERT_TRUE(vt.cursorVisible);
        ASSERT_EQ(vt.cursorShape, VTERM_PROP_CURSORSHAPE_BLOCK);
        ASSERT_FALSE(vt.cursorBlink);
        ASSERT_EQ(vt.cursorRow(), 25);
        ASSERT_EQ(vt.cursorColumn(), 1);
        ASSERT_EQ(vt.cell(25, 1).bg, kDefaultColour);
    }
}

TEST(RendererCursor, SynchronizedOutputOnlyWhereClaimed) {
    for (bool claimed : {false, true}) {
        SCOPED_TRACE(claimed ? "claimed" : "not claimed");
        Display d = everyGlyphDisplay();
        TerminalTraits traits;
        traits.synchronizedOutput = claimed;
        Renderer r;
        std::string bytes = renderFrame(r, d, traits, 80, 25);
        put(d, 2, 2, "A", 14, 1);
        put(d, 12, 40, "B", 14, 1);
        bytes += renderFrame(r, d, traits, 80, 25);
        bytes += renderFrame(r, d, traits, 60, 20);  // the notice of a small terminal
        bytes += endSequence(r, traits, "");
        EXPECT_EQ(countOf(bytes, "\x1b[?2026h"), claimed ? 3u : 0u);
        EXPECT_EQ(countOf(bytes, "\x1b[?2026l"), claimed ? 3u : 0u);
    }
}

}  // namespace
