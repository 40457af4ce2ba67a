// Keypad transmit and the cursor's colour: where they are sent, the frames
// that carry the colour, and the end sequence that gives both back.

#include "terminal/session_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/page_checks.h"
#include "terminal/renderer.h"
#include "terminal/terminal_probe.h"

namespace {

// The two parts are looked up as one string, so the cursor-key mode and the keypad mode have to be
// sent in this order with nothing between them. kKeypadOff is matched in the same way.
constexpr std::string_view kKeypadOn = "\x1b[?1h\x1b=";
constexpr std::string_view kKeypadOff = "\x1b[?1l\x1b>";
// Stops at the semicolon, so a frame that should carry no colour is searched for every OSC 12,
// whatever its value. The leading escape and bracket keep it from matching inside OSC 112.
constexpr std::string_view kAnyCursorColour = "\x1b]12;";
constexpr std::string_view kWhiteCursor = "\x1b]12;rgb:ff/ff/ff\x1b\\";
constexpr std::string_view kYellowCursor = "\x1b]12;rgb:ff/ff/55\x1b\\";
constexpr std::string_view kOwnCursorColour = "\x1b]112\x1b\\";

bool holds(std::string_view bytes, std::string_view part) { return bytes.find(part) != std::string_view::npos; }

TEST(SessionModes, KeypadTransmitIsOnFromTheStartAndOffAtTheEnd) {
    struct Case {
        const char* name;
        bool linuxConsole;
        bool sent;
    };
    const Case cases[] = {
        {"xterm family", false, true},
        {"Linux console: no smkx, and its keypad's SS3 Q R S are F2-F4 elsewhere", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalTraits traits;
        traits.linuxConsole = c.linuxConsole;
        EXPECT_EQ(holds(startSequence(traits), kKeypadOn), c.sent);
        Renderer r;
        renderFrame(r, textDisplay(), traits, 80, 25);
        // Both ways of ending must undo the keypad mode, and on the Linux console neither may,
        // since nothing was switched on there.
        for (const std::string& end : {endSequence(r, traits, ""), endSequenceAfterCutFrame(r, traits, "")}) {
            EXPECT_EQ(holds(end, kKeypadOff), c.sent);
            EXPECT_TRUE(end.ends_with("\x1b[?2004l")) << "bracketed paste off stays last";
        }
    }
}

// The colour goes with the frame in which the cell under the cursor gets a
// new text colour, and with no other: a frame where nothing changed stays
// empty.
TEST(SessionModes, TheCursorTakesTheTextColourOfItsCellWhenThatChanges) {
    TerminalTraits traits;
    traits.cursorColour = true;
    Display d = textDisplay();
    // The arguments are row, column, text, foreground and background. White text fills columns 40
    // to 42 of row 12 and white blanks fill 43 to 47, so a cursor at 12, 43 has to take its colour
    // from the cell's attribute and not from a visible glyph.
    put(d, 12, 40, "0.9", 15, 1);
    put(d, 12, 43, "     ", 15, 1);
    put(d, 14, 40, "abc", 14, 1);
    Renderer r;
    struct Step {
        const char* name;
        bool visible;
        int row;
        int column;
        bool forceRedraw;
        std::string_view colour;  // empty: no OSC 12 in the frame
        bool emptyFrame;
    };
    // The steps share one renderer and lean on what the earlier ones sent, so their order matters.
    // Going from column 43 to 41 in row 12 stays on white and sends no colour, while going to row
    // 14 turns white into yellow and does.
    const Step steps[] = {
        {"cursor hidden: no colour", false, 12, 43, false, "", false},
        {"shown after the answer: the white of the answer's cells", true, 12, 43, false, kWhiteCursor, false},
        {"the same display again: no bytes at all", true, 12, 43, false, "", true},
        {"moved over the white answer: only the move", true, 12, 41, false, "", false},
        {"moved to a yellow cell: yellow", true, 14, 41, false, kYellowCursor, false},
        {"hidden, then shown on the same cell: the colour stands", false, 14, 41, false, "", false},
        {"shown again there", true, 14, 41, false, "", false},
        {"after a stop or a resize: sent again", true, 14, 41, true, kYellowCursor, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        d.cursorVisible = step.visible;
        d.cursorRow = step.row;
        d.cursorColumn = step.column;
        // Has to come before the frame is rendered. The cell and its yellow are the same as in the
        // step before, so it is this call alone that makes the colour go out again.
        if (step.forceRedraw) forceFullRedraw(r);
        const std::string frame = renderFrame(r, d, traits, 80, 25);
        EXPECT_EQ(frame.empty(), step.emptyFrame);
        // An empty string is found in every frame, so the steps without a colour need the opposite
        // check on the OSC 12 prefix.
        if (step.colour.empty()) {
            EXPECT_FALSE(holds(frame, kAnyCursorColour));
        } else {
            EXPECT_TRUE(holds(frame, step.colour));
        }
    }
    // Both calls use the same renderer and both must contain the reset, so building one end
    // sequence may not use up the record that a colour was sent.
    EXPECT_TRUE(holds(endSequence(r, traits, ""), kOwnCursorColour));
    EXPECT_TRUE(holds(endSequenceAfterCutFrame(r, traits, ""), kOwnCursorColour));

    // A fresh renderer that draws with the cursor hidden has sent no colour, even though the
    // traits allow it, so its end sequence must leave the terminal's colour alone.
    Renderer neverShown;
    d.cursorVisible = false;
    renderFrame(neverShown, d, traits, 80, 25);
    EXPECT_FALSE(holds(endSequence(neverShown, traits, ""), kOwnCursorColour)) << "nothing to give back";

    // Here cursorColour keeps its default, and the cursor is shown on a yellow cell, so it is the
    // trait that holds the colour back.
    TerminalTraits notTaken;
    Renderer other;
    d.cursorVisible = true;
    EXPECT_FALSE(holds(renderFrame(other, d, notTaken, 80, 25), kAnyCursorColour));
    EXPECT_FALSE(holds(endSequence(other, notTaken, ""), "\x1b]112"));
}

TEST(SessionModes, TheCursorColourIsSentWhereTheTerminalIsKnownToTakeIt) {
    enum Hint { None, Tmux, Screen, Vte, Mlterm };  // the variable the terminal set
    struct Case {
        const char* name;
        std::string_view version;  // XTVERSION
        std::string_view term;
        Hint hint;
        bool takes;
    };
    const Case cases[] = {
        {"xterm by its answer", "XTerm(379)", "xterm-256color", None, true},
        {"kitty by its answer", "kitty(0.26.5)", "xterm-kitty", None, true},
        {"kitty by TERM", "", "xterm-kitty", None, true},
        {"VTE by its variable", "", "xterm-256color", Vte, true},
        {"rxvt-unicode by TERM", "", "rxvt-unicode-256color", None, true},
        {"alacritty by TERM", "", "alacritty", None, true},
        {"mlterm by its variable", "", "xterm", Mlterm, true},
        {"a tmux pane: tmux keeps it and hands it on", "tmux 3.3a", "tmux-256color", Tmux, true},
        {"a tmux pane with TERM screen", "", "screen-256color", Tmux, true},
        {"GNU screen: not taken, and not to be passed to every window", "", "screen", Screen, false},
        {"GNU screen's TERM without STY", "", "screen.xterm-256color", None, false},
        {"the Linux console", "", "linux", None, false},
        {"st", "", "st-256color", None, false},
        {"a terminal that only says xterm", "", "xterm-256color", None, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeReplies replies;
        replies.terminalVersion = std::string(c.version);
        ProbeEnvironment environment;
        environment.term = std::string(c.term);
        // At most one flag is set in a case. The tmux flag outweighs a TERM of screen-256color,
        // while a TERM starting with screen and no flag counts as GNU screen.
        environment.tmux = c.hint == Tmux;
        environment.screen = c.hint == Screen;
        environment.vte = c.hint == Vte;
        environment.mlterm = c.hint == Mlterm;
        EXPECT_EQ(takesCursorColour(replies, environment), c.takes);
    }
}

}  // namespace
