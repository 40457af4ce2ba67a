#pragma once
// The SGR colours in force on the terminal, and the SGR that brings them to
// what a cell needs: only the parameters that change, written in the
// terminal's colour mode.

#include <string>

#include "terminal/terminal_cells.h"
#include "terminal/terminal_traits.h"

struct Pen {
    bool known = false;  // false: the next SGR sets both colours in full
    int fg = 7;
    int bg = 0;
    ColourMode mode = ColourMode::Sgr16;
};

// The SGR that makes the pen show this cell (empty when it already does),
// with the pen changed to match. A blank needs only its background, a full
// block only its foreground. A copy of the pen prices a way of writing.
std::string penChange(Pen& pen, const TerminalCell& cell);

// After SGR 0, a clear, or a new colour mode: the colours in force are not known.
void forgetPen(Pen& pen, ColourMode mode);
