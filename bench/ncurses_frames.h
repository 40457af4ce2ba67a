#pragma once
// The same frames drawn through ncurses, for comparison: every cell of the
// page with its colours, then refresh(); the bytes ncurses writes are counted.

#include <cstddef>
#include <cstdio>
#include <string>

#include "terminal/terminal_cells.h"

struct NcursesScreen {
    void* screen = nullptr;  // SCREEN*
    std::FILE* out = nullptr;
    std::FILE* in = nullptr;
    long written = 0;  // bytes in `out` so far
};

// An xterm-256color screen of the page's size writing to a temporary file,
// with the 16x8 colour pairs; defaultColours: use_default_colors() as well.
bool openNcurses(NcursesScreen& screen, bool defaultColours);

// Draws the page (a visible cursor at row, column; row 0: hidden) and gives
// the bytes this refresh wrote.
std::string drawNcursesFrame(NcursesScreen& screen, const PageGrid& page, int cursorRow, int cursorColumn);

void closeNcurses(NcursesScreen& screen);
