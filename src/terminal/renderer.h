#pragma once
// The renderer: the bytes that bring the real terminal from what it shows now
// to what the emulated display holds. It does no I/O and keeps no clock; the
// caller writes the bytes in one write().
//
// A frame is the difference from the last frame: the changed cells of each
// row, reached by the shortest cursor move (or by writing the few cells
// between again when that is shorter), runs of blanks erased (ECH, EL) where
// that is shorter than writing them, colours (SGR) only where they change and
// in the terminal's colour mode (24-bit, 256 colours or the 16), the cursor's
// shape, place and visibility, and on the title the picture as sixel or kitty
// graphics where the terminal shows pixels, centred in the page's area. A
// frame that changes more than one place is written in synchronized output
// (mode 2026) where the terminal said it supports it, and elsewhere with the
// cursor hidden when it is too long to reach the terminal in one read; a
// smaller one goes out bare. The page stands at the top left and needs 80x24
// cells, or 80x23 where its row 1 shows nothing and is left out
// (page_rows.h); a smaller terminal shows a short notice.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "console/display.h"
#include "terminal/pen.h"
#include "terminal/picture_placement.h"
#include "terminal/session_modes.h"
#include "terminal/terminal_cells.h"
#include "terminal/terminal_cursor.h"
#include "terminal/terminal_traits.h"
#include "terminal/title_image.h"
#include "terminal/title_picture.h"
#include "terminal/title_text.h"

// What the terminal's page shows.
struct ShownPage {
    bool valid = false;  // false: the next frame redraws everything
    bool drawn = false;  // the first redraw has pushed the user's screen into the scrollback
    int columns = 0;     // the terminal's size at the last frame
    int rows = 0;
    bool noticeShown = false;  // the terminal was too small: the notice stands instead of the page
    int noticeRows = 0;        // the rows the notice says the page needs
    PageGrid cells{};
};

// The title picture the terminal shows, if any.
struct ShownPicture {
    TitleImage image = TitleImage::None;
    PicturePlacement place{};
    TitlePicture pixels{};
};

// Everything the renderer knows of the terminal: what it shows, the pen,
// the cursor.
struct RendererState {
    ShownPage page;
    ShownPicture picture;
    Pen pen;
    TerminalCursor cursor;
    std::string userCursorShape;  // the user's DECSCUSR parameter ("2"), given back for CursorShape::Start
    bool shapeSent = false;       // the run has changed the cursor's shape
    TitleTextCache titleText;     // the text title of the last display, rebuilt where it changes
    int cursorColour = kTerminalCursorColour;  // the PC colour 0-15 of the terminal's cursor, or not ours
};

// A piece of a frame: at most budget bytes of its cells (whole runs, and at
// least one), closed as a frame is (synchronized output ended, the cursor's
// look set). The renderer records what the piece shows: the next piece, or
// the next display, is the difference from that. A picture goes whole.
struct FramePiece {
    std::string bytes;
    bool whole = true;  // the display is all shown: no piece of it is left
};

// The terminal as far as the renderer has made it so. Its state is the
// renderer's own: only the functions below read or change it.
class Renderer {
public:
    Renderer() = default;
    // userCursorShape: the DECSCUSR parameter of the user's cursor shape
    // ("2"), given back for CursorShape::Start; empty: not known (the
    // terminal's default shape of the traits stands for it).
    explicit Renderer(std::string userCursorShape) { state_.userCursorShape = std::move(userCursorShape); }

private:
    friend FramePiece renderFramePiece(Renderer&, const Display&, const TerminalTraits&, int, int, std::size_t);
    friend std::string renderFrame(Renderer&, const Display&, const TerminalTraits&, int, int);
    friend void forceFullRedraw(Renderer&);
    friend std::string endSequence(const Renderer&, const TerminalTraits&, std::string_view);
    friend std::string endSequenceAfterCutFrame(const Renderer&, const TerminalTraits&, std::string_view);
    RendererState state_;
};

// The bytes that bring the terminal from what it shows to this display;
// empty when nothing visible changed. A size of 0 means not known (80x25).
std::string renderFrame(Renderer& renderer, const Display& display, const TerminalTraits& traits, int terminalColumns,
                        int terminalRows);

// The same in a piece of at most budget bytes (0: the whole frame), as
// FramePiece says.
FramePiece renderFramePiece(Renderer& renderer, const Display& display, const TerminalTraits& traits,
                            int terminalColumns, int terminalRows, std::size_t budget);

// The next frame redraws everything (after SIGWINCH, SIGCONT, a known corruption).
void forceFullRedraw(Renderer& renderer);

// Sent at the start and again on continuing after a stop: bracketed paste on,
// cursor hidden, keypad transmit on.
std::string startSequence(const TerminalTraits& traits);

// Sent at the end (and armed as the bytes that restore the terminal on every
// way out): the title image removed, colours reset, the user's cursor shape
// back (savedCursorShape is the DECSCUSR parameter of the user's shape, "2"
// or "2 q"; empty: not known, and then the terminal's default shape is sent
// only if the run changed the shape) and the cursor shown, each only where
// the last frame did not leave it so, the cursor at column 1 of the line below
// the page with that line erased in the terminal's own colours, the
// terminal's own cursor colour back, keypad transmit and bracketed paste off.
std::string endSequence(const Renderer& renderer, const TerminalTraits& traits, std::string_view savedCursorShape);

// The end for a terminal whose last frame may have been cut short anywhere:
// a sequence or string left open is closed (CAN, ST), synchronized output is
// ended, a kitty picture is removed where the terminal takes them, and the
// cursor's shape and visibility are set back whatever the frame did.
std::string endSequenceAfterCutFrame(const Renderer& renderer, const TerminalTraits& traits,
                                     std::string_view savedCursorShape);

// The sequence that gives the cursor this shape.
std::string cursorShapeSequence(const TerminalTraits& traits, CursorShape shape, std::string_view userShape);

// The notice shown in place of a page that does not fit: the size it needs
// (80 columns, rowsNeeded rows) and the size there is.
std::string smallTerminalNotice(int columns, int rows, int rowsNeeded);
