#pragma once
// The changed-runs bound: the fewest bytes a frame can be, given only which
// cells changed. It is the yardstick the renderer's frames are held against.
//
// For a change from one page to the next:
// - a cell has changed when it looks different (looksSame: a blank shows
//   only its background, a full block only its foreground);
// - the changed cells of a row form runs; runs with at most 4 unchanged
//   cells between them are one run, and those cells are written too;
// - each run costs one cursor move, the shortest of CUP, CHA, VPA, CUU/CUD,
//   CUF/CUB, CR, CR LF and backspaces (ECMA-48) from where the cursor is,
//   nothing when it is already there (after column 80 the cursor counts as
//   unknown, so only CUP reaches the next run);
// - each cell written costs the UTF-8 bytes of its character;
// - an SGR goes before a written cell only when the colour it needs differs
//   from the pen in force, with just the parameters that change ("ESC[97m",
//   "ESC[97;44m"), each written in the frame's colour mode (sgr_colours.h:
//   "ESC[38;2;255;255;255m" in 24-bit); a blank needs only its background, a
//   full block only its foreground;
// - a visible cursor costs the shortest move to its place after the cells.
// Apart from the cells (`bytes()`), what the terminal needs around them is
// counted on its own (`envelopeBytes`, in `wholeBytes()`): ESC[?2026h and
// ESC[?2026l around a change of two runs or more where the terminal takes
// synchronized output, so that it never shows half a change; ESC[?25h or
// ESC[?25l where the cursor appears or goes; a cursor shape that changes,
// as DECSCUSR (ESC[n SP q).
// The cursor and the pen carry over from one change to the next.

#include <cstddef>

#include "terminal/terminal_cells.h"
#include "terminal/terminal_traits.h"

struct BoundState {
    bool cursorKnown = false;
    int cursorRow = 1;
    int cursorColumn = 1;
    bool penKnown = false;
    int penFg = 7;
    int penBg = 0;
    ColourMode colours = ColourMode::Sgr16;
    bool synchronizedOutput = false;  // the terminal takes mode 2026
    bool cursorShown = false;         // the cursor is visible before the change
};

struct BoundCount {
    int changedCells = 0;
    int runs = 0;
    int cellsWritten = 0;
    std::size_t moveBytes = 0;
    std::size_t sgrBytes = 0;
    std::size_t textBytes = 0;
    std::size_t envelopeBytes = 0;
    std::size_t bytes() const { return moveBytes + sgrBytes + textBytes; }
    std::size_t wholeBytes() const { return bytes() + envelopeBytes; }
};

// A visible cursor is at (row, column); cursorRow 0 means hidden.
// shapeChanged: the cursor takes another shape in this change.
BoundCount changedRunsBound(BoundState& state, const PageGrid& before, const PageGrid& after, int cursorRow,
                            int cursorColumn, bool shapeChanged = false);

// Cells that look different.
int changedCellCount(const PageGrid& before, const PageGrid& after);

// Bytes of the shortest cursor move in the bound's model.
std::size_t shortestMoveBytes(const BoundState& state, int row, int column);
