#pragma once
// The emulated display as the terminal cells of the page: the text modes cell
// for cell through the code page 437 table (a 40-column text mode at two
// terminal columns per cell), the 320x200 mode as its text rendering.

#include "console/display.h"
#include "terminal/terminal_cells.h"

// The grid's first row holds the display's row firstRow (2 where the
// terminal leaves the page's row 1 out); the rows past the display's last
// are blank.
void pageCells(const Display& display, PageGrid& grid, int firstRow = 1);

// Every cell a blank on black: what stands under a title image.
void blankPage(PageGrid& grid);
