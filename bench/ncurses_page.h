#pragma once
// A page of terminal cells put on the current ncurses screen, in the PC
// colours as 16x8 colour pairs: shared by the frame-bytes comparison and the
// small ncurses program of the start comparison.

#include <cstddef>

#include "terminal/terminal_cells.h"

// A page as the small ncurses program reads it: row by row, each cell its
// character (4 bytes, this machine's order), foreground and background.
inline constexpr std::size_t kCellRecordBytes = 6;

// start_color() and the 16x8 pairs; defaultColours: use_default_colors()
// first. False when the terminal lacks 16 colours or 129 pairs.
bool startNcursesColours(bool defaultColours);

// Every cell of the page with its colours, and the cursor at (row, column)
// or hidden (row 0); refresh() is left to the caller.
void putNcursesPage(const PageGrid& page, int cursorRow, int cursorColumn);
