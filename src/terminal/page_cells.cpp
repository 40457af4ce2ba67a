#include "terminal/page_cells.h"

#include "console/cp437.h"
#include "terminal/title_text.h"

namespace {

TerminalCell terminalCell(const ScreenCell& cell) {
    return {cp437ToUnicode(cell.ch), static_cast<std::uint8_t>(foregroundOf(cell.attr)),
            static_cast<std::uint8_t>(backgroundOf(cell.attr))};
}

}  // namespace

void blankPage(PageGrid& grid) {
    for (auto& row : grid) row.fill(TerminalCell{U' ', 7, 0});
}

void pageCells(const Display& display, PageGrid& grid, int firstRow) {
    if (display.mode == DisplayMode::Graphics320x200) {
        titleTextCells(display, grid);
        return;
    }
    blankPage(grid);
    int rows = (display.rows < kPageRows ? display.rows : kPageRows) - (firstRow - 1);
    bool wide = display.width <= kPageColumns / 2;  // 40 columns: two terminal columns per cell
    int width = wide ? kPageColumns / 2 : kPageColumns;
    for (int r = 0; r < rows; ++r) {
        auto& row = grid[static_cast<std::size_t>(r)];
        for (int c = 0; c < width; ++c) {
            TerminalCell cell = terminalCell(display.cellAt(firstRow + r, c + 1));
            if (wide) {
                row[static_cast<std::size_t>(2 * c)] = cell;
                row[static_cast<std::size_t>(2 * c + 1)] = TerminalCell{U' ', cell.fg, cell.bg};
            } else {
                row[static_cast<std::size_t>(c)] = cell;
            }
        }
    }
}
