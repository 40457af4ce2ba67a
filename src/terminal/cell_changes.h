#pragma once
// The cells of a frame: the bytes that bring the terminal's cells from what
// the renderer knows it shows to the page, with the shortest cursor moves,
// colours only where they change, and runs of blanks erased where that is
// shorter than writing them.

#include <string>

#include "terminal/renderer.h"
#include "terminal/terminal_cells.h"

// CUP to (row, column), in its shortest form.
std::string cursorPosition(int row, int column);

// Moves the terminal's cursor to (row, column) by the shortest sequence.
void moveTo(Renderer& renderer, int row, int column, std::string& out);

// Writes every changed cell of the page rows that the terminal shows and
// records them as shown. mayErase false: every cell is written, none erased.
// Gives the number of places the writing starts at (each reached by a cursor
// move, or where the cursor already was).
int writeChangedCells(Renderer& renderer, const PageGrid& target, int pageRows, bool mayErase, std::string& out);
