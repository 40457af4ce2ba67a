#pragma once
// The 320x200 title as text, for terminals that cannot show pixels: each 8x8
// cell of the 40x25 grid takes two terminal columns. A cell holding a
// character shows it in the first column (its colour on the picture's
// background) and a blank in the second; every other cell shows its pixels
// with block characters, two colours per terminal cell, so thin lines and the
// border stay visible.

#include <array>
#include <cstdint>

#include "console/display.h"
#include "terminal/terminal_cells.h"

void titleTextCells(const Display& display, PageGrid& grid);

// The text title of the last display seen, kept so that the next display
// rebuilds only the 8x8 cells whose pixels or character changed (a step of
// the animation touches few of the 1,000).
struct TitleTextCache {
    bool valid = false;
    int paletteBackground = 0;
    std::array<std::array<ScreenCell, kPageColumns / 2>, kPageRows> cells{};
    std::array<std::array<std::uint8_t, kPixelWidth>, kPixelHeight> pixels{};
    PageGrid grid{};
};

// Brings cache.grid to what titleTextCells gives for this display.
void updateTitleTextCells(const Display& display, TitleTextCache& cache);

// On a terminal of fewer than 25 rows (24 or 23): the title laid out in
// `rows` rows. Rows that repeat the row above them are left out, the lowest
// first (the bottom border and the prompt above it stay whole); where too few
// rows repeat, the last two rows share one, then the two above them.
void fitTitleRows(const Display& display, PageGrid& grid, int rows);
