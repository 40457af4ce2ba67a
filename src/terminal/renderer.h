#pragma once
// The renderer: the bytes that bring the real terminal from what it shows now
// to what the emulated display holds. It does no I/O and keeps no clock; the
// caller writes the bytes in one write().
//
// A frame is the difference from the last frame: the changed cells of each
// row, reached by the shortest cursor move (or by writing the few cells
// between again when that is shorter), runs of blanks erased (ECH, EL) where
// that is shorter than writing them, colours (SGR) only where they change,
// the cursor's shape, place and visibility, and on the title the picture as
// sixel or kitty graphics where the terminal shows pixels. A frame that
// changes more than one place is written with the cursor hidden and, where
// the terminal said it supports it, in synchronized output (mode 2026); a
// smaller one goes out bare. The page stands at the
// top left and needs 80x24 cells; a smaller terminal shows a short notice.

#include <string>
#include <string_view>

#include "console/display.h"
#include "terminal/pc_colours.h"
#include "terminal/terminal_cells.h"

// How colours reach the terminal: the PC's 16 colours as 24-bit SGR, as the
// nearest of the 256-colour cube, or as the 16 SGR colours of the terminal's
// own theme (also what --colors=terminal asks for).
enum class ColourMode { Sgr16, Cube256, Direct24 };

// The palette the user chose (--colors): the PC's own colours in the best
// mode the terminal is known to take, or the terminal theme's 16 (Sgr16).
enum class Palette { Pc, Terminal };

struct TerminalTraits {
    bool linuxConsole = false;  // cursor shapes by CSI ?Nc, no pixels
    bool sixel = false;
    bool kitty = false;
    int cellPixelWidth = 0;     // 0: not known
    int cellPixelHeight = 0;
    int maxGraphicWidth = 0;    // the largest picture the terminal takes, in pixels; 0: no limit known
    int maxGraphicHeight = 0;
    bool synchronizedOutput = false;  // the terminal said it supports mode 2026
    ColourMode colours = ColourMode::Sgr16;
    // Erasing (ECH, EL) fills with the current background: true almost
    // everywhere; GNU screen does not unless told to.
    bool backgroundErase = true;
};

enum class TitleImage { None, Sixel, Kitty };

// Where the title picture stands (picture_placement.h chooses it).
struct PicturePlacement {
    int factor = 0;   // 0: no factor fits, and the title is shown as text
    int row = 1;      // the cell of the picture's top left corner, 1-based
    int column = 1;
    int offsetX = 0;  // and its pixel offset within that cell
    int offsetY = 0;
    friend bool operator==(const PicturePlacement&, const PicturePlacement&) = default;
};

// What the terminal shows now, as far as the renderer has made it so.
struct Renderer {
    bool valid = false;             // false: the next frame redraws everything
    bool drawn = false;             // the first redraw has pushed the user's screen into the scrollback
    int columns = 0;                // terminal size at the last frame
    int rows = 0;
    bool noticeShown = false;       // the terminal was too small: the notice stands instead of the page
    PageGrid shown{};
    bool penKnown = false;          // the SGR colours in force
    int penFg = 7;
    int penBg = 0;
    ColourMode colours = ColourMode::Sgr16;  // how the pen's colours are written
    bool cursorKnown = false;       // the terminal's cursor position
    int cursorRow = 1;
    int cursorColumn = 1;
    bool cursorShown = false;       // startSequence hides it
    CursorShape shapeShown = CursorShape::Start;
    bool cursorStateKnown = true;   // false after a forced redraw: visibility and shape are sent again
    std::string userCursorShape;    // the user's DECSCUSR parameter ("2"), sent back for CursorShape::Start; empty: CSI 0 SP q
    TitleImage image = TitleImage::None;
    PicturePlacement imagePlace{};
    TitlePicture imagePicture{};
};

// The bytes that bring the terminal from what it shows to this display;
// empty when nothing visible changed. A size of 0 means not known (80x25).
std::string renderFrame(Renderer& renderer, const Display& display, const TerminalTraits& traits,
                        int terminalColumns, int terminalRows);

// The next frame redraws everything (after SIGWINCH, SIGCONT, a known corruption).
void forceFullRedraw(Renderer& renderer);

// Sent at the start and again on continuing after a stop: bracketed paste on,
// cursor hidden.
std::string startSequence(const TerminalTraits& traits);

// Sent at the end (and armed as the bytes that restore the terminal on every
// way out): the title image removed, colours reset, the user's cursor shape
// back (savedCursorShape is the DECSCUSR parameter of the user's shape, "2"
// or "2 q"; empty: CSI 0 SP q) and the cursor shown, each only where the
// last frame did not leave it so, the cursor at column 1 of the line below
// the page with that line erased in the terminal's own colours, bracketed
// paste off.
std::string endSequence(const Renderer& renderer, const TerminalTraits& traits, std::string_view savedCursorShape);

// The sequence that gives the cursor this shape.
std::string cursorShapeSequence(const TerminalTraits& traits, CursorShape shape, std::string_view userShape);

// The notice shown in place of a page that does not fit.
std::string smallTerminalNotice(int columns, int rows);
