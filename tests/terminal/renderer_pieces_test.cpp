// The renderer's frames in pieces of a byte budget, checked through a real
// terminal emulator: the pieces fed in order show exactly the whole frame,
// and a piece followed by another display shows exactly that display.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/graphics.h"
#include "support/page_checks.h"
#include "support/scripted_platform.h"
#include "support/title_drawing.h"
#include "support/virtual_terminal.h"
#include "terminal/renderer.h"

namespace {

// Draws steps 0 to steps - 1, beginning with the mode switch on every call, so a second call on
// the same console starts again at step 0 instead of going on from the first.
void drawTitle(Console& console, int steps) {
    setDisplayMode(console, DisplayMode::Graphics320x200);
    for (int i = 0; i < steps; ++i) drawTitleStep(console, i);
}

// A text page to follow the title: the next frame then has to replace graphics with characters,
// not just change part of a picture.
void drawPage(Console& console) {
    setDisplayMode(console, DisplayMode::Text);
    setColor(console, 15, 1);
    clearScreen(console);
    moveCursor(console, 3, 30);
    writeLine(console, "PRESENTAZIONE");
    setColor(console, 14, 0);
    moveCursor(console, 24, 25);
    writeText(console, "Premere un tasto per continuare");
}

// The same screen, and the cursor shown or hidden alike.
void expectTheSameScreen(const VirtualTerminal& shown, const VirtualTerminal& want) {
    expectScreensLookAlike(shown, want);
    EXPECT_EQ(shown.cursorVisible, want.cursorVisible);
}

// What a terminal shows of this display when it gets it whole, after the
// display the renderer started from.
void showWhole(VirtualTerminal& vt, const Display& from, const Display& to, const TerminalTraits& traits) {
    // A fresh renderer knows nothing of the terminal, so the first frame brings it to the starting
    // display and the second is computed as a change from there, the same history the pieced run
    // has.
    Renderer r;
    vt.feed(renderFrame(r, from, traits, 80, 25));
    vt.feed(renderFrame(r, to, traits, 80, 25));
}

// The title 60 steps into its animation, and finished: the two frames a
// piece is cut from.
struct TitleDisplays {
    Display animation;
    Display finished;
};

TitleDisplays titleDisplays() {
    ScriptedPlatform platform("");
    Console console(platform);
    drawTitle(console, 60);
    // The display is copied here, because the console is drawn on again for the finished title.
    TitleDisplays title{console.display, {}};
    drawTitle(console, 161);
    finishTitle(console);
    title.finished = console.display;
    return title;
}

// Differs from a default TerminalTraits in this one flag, so the two cases with budget 600 compare
// wrapped and bare output alone.
TerminalTraits synchronized() {
    TerminalTraits traits;
    traits.synchronizedOutput = true;
    return traits;
}

// Renders the same change twice, whole on one terminal and in pieces on another, and compares the
// screens at the end.
TEST(RendererPieces, PiecesFedInOrderShowTheWholeFrame) {
    struct Case {
        const char* name;
        // Bytes aimed at for each piece, not a hard maximum: a piece may run past it. Zero turns
        // the splitting off.
        std::size_t budget;
        TerminalTraits traits;
    };
    const Case cases[] = {
        {"the smallest pieces, synchronized", 64, synchronized()},
        {"a few pieces, synchronized", 600, synchronized()},
        {"a few pieces, bare", 600, TerminalTraits{}},
        {"no budget: one piece", 0, synchronized()},
    };
    const TitleDisplays title = titleDisplays();
    const Display& animation = title.animation;
    const Display& finished = title.finished;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTerminal want(80, 25);
        showWhole(want, animation, finished, c.traits);

        Renderer r;
        VirtualTerminal shown(80, 25);
        // Sent whole, so that the renderer and the terminal agree on the animation step before the
        // first piece is cut.
        shown.feed(renderFrame(r, animation, c.traits, 80, 25));
        std::string all;
        int pieces = 0;
        // The cap of 200 ends the loop if no piece ever reports itself whole; the normal way out
        // is the break below.
        for (FramePiece piece{}; pieces < 200;) {
            // Each call gets the same target display; the renderer remembers what earlier pieces
            // have sent and goes on from there.
            piece = renderFramePiece(r, finished, c.traits, 80, 25, c.budget);
            ++pieces;
            ASSERT_FALSE(piece.bytes.empty()) << "a piece that is not the last brings something";
            // A piece of one run goes bare, as any small frame does; every
            // other one closes the synchronized output it opened.
            const bool opens = piece.bytes.rfind("\x1b[?2026h", 0) == 0;
            // Both or neither: a piece that opened without closing would leave the terminal
            // holding back its output until a later piece arrived.
            EXPECT_EQ(opens, piece.bytes.ends_with("\x1b[?2026l")) << "piece " << pieces;
            EXPECT_EQ(countOf(piece.bytes, "\x1b[?2026h"), opens ? 1u : 0u) << "piece " << pieces;
            EXPECT_EQ(countOf(piece.bytes, "\x1b[?2026l"), opens ? 1u : 0u) << "piece " << pieces;
            if (!c.traits.synchronizedOutput) {
                EXPECT_FALSE(opens);
            }
            shown.feed(piece.bytes);
            all += piece.bytes;
            if (piece.whole) break;
        }
        if (c.budget == 0) {
            EXPECT_EQ(pieces, 1);
        } else {
            // A lower bound on the count, allowing 400 bytes of overrun per piece. For 5000 bytes
            // in all and a budget of 600, 5000 / 1000 asks for at least 5 pieces.
            EXPECT_GE(static_cast<std::size_t>(pieces), all.size() / (c.budget + 400))
                << "pieces near the budget, each past it by at most one run of cells";
            EXPECT_GT(pieces, 1);
        }
        expectTheSameScreen(shown, want);
        // An empty frame means no difference is left between the renderer's record and the
        // finished title.
        EXPECT_EQ(renderFrame(r, finished, c.traits, 80, 25), "") << "the renderer knows the frame is all shown";
    }
}

// Interrupts a frame after one piece and sends a different display. The result must match a
// terminal that never saw the piece, so the renderer has to record exactly which cells that piece
// changed.
TEST(RendererPieces, APieceThenAnotherDisplayShowsExactlyThatDisplay) {
    const TitleDisplays title = titleDisplays();
    const Display& animation = title.animation;
    const Display& finished = title.finished;
    ScriptedPlatform platform("");
    Console console(platform);
    // Step 100 lies between the 60 steps of the animation and the finished title, so it can serve
    // as the next display or as the one cut short.
    drawTitle(console, 100);
    const Display earlierStep = console.display;
    drawPage(console);
    const Display page = console.display;

    struct Case {
        const char* name;
        const Display* next;
    };
    const Case cases[] = {
        {"the page a key brought on", &page},
        {"another step of the title", &earlierStep},
        {"the finished title, after the piece of another", &finished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TerminalTraits traits = synchronized();
        VirtualTerminal want(80, 25);
        showWhole(want, animation, *c.next, traits);

        Renderer r;
        VirtualTerminal shown(80, 25);
        shown.feed(renderFrame(r, animation, traits, 80, 25));
        // The piece must come from a display other than the one that follows; when the finished
        // title is next, the earlier step is cut instead.
        const Display& pieced = c.next == &finished ? earlierStep : finished;
        const FramePiece piece = renderFramePiece(r, pieced, traits, 80, 25, 200);
        // Were the piece already whole, the case would only test two complete frames in a row.
        ASSERT_FALSE(piece.whole) << "the budget leaves some of the frame to go";
        // The piece goes to the terminal before the next frame, which is computed on the
        // assumption that those bytes have arrived.
        shown.feed(piece.bytes);
        shown.feed(renderFrame(r, *c.next, traits, 80, 25));
        expectTheSameScreen(shown, want);
    }
}

}  // namespace
