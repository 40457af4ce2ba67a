#include "terminal/page_rows.h"

#include "console/cp437.h"

namespace {

bool rowOneShowsNothing(const Display& display) {
    const bool cursorShown = display.cursorVisible && display.mode == DisplayMode::Text;
    if (cursorShown && display.cursorRow == 1) return false;
    const int background = backgroundOf(display.cellAt(1, 1).attr);
    for (int c = 1; c <= display.width; ++c) {
        const ScreenCell& cell = display.cellAt(1, c);
        if (!isBlankGlyph(cell.ch) || backgroundOf(cell.attr) != background) return false;
    }
    return true;
}

}  // namespace

int rowsNeeded(const Display& display) {
    if (display.mode == DisplayMode::Graphics320x200) return kShortestTerminalRows;
    return rowOneShowsNothing(display) ? kShortestTerminalRows : kViewportRows;
}

int firstShownRow(const Display& display, int terminalRows) {
    return display.mode != DisplayMode::Graphics320x200 && terminalRows < kViewportRows ? 2 : 1;
}
