#include "console/console.h"

#include <cassert>
#include <cmath>
#include <cstdlib>

#include "common/ascii_text.h"
#include "console/graphics.h"

namespace {

ScreenCell blankCell(const Console& console) {
    return ScreenCell{' ', makeAttribute(console.foreground, console.background)};
}

bool isGraphics(DisplayMode mode) { return mode != DisplayMode::Text; }

// Rows 1-24 move up by one; the new row 24 is blank in the current colours.
void scrollViewport(Console& console) {
    auto& cells = console.display.cells;
    for (int r = 0; r + 1 < kViewportRows; ++r)
        cells[static_cast<std::size_t>(r)] = cells[static_cast<std::size_t>(r) + 1];
    cells[kViewportRows - 1].fill(blankCell(console));
    if (console.display.mode == DisplayMode::Graphics320x200) scrollGraphicsViewport(console);
}

void putCharacter(Console& console, std::uint8_t ch) {
    Display& d = console.display;
    if (d.cursorColumn > d.width) lineAdvance(console);
    // The cell written lies on the grid (cellAt asserts it): every move
    // clamps, and a pending cursor has just advanced.
    d.cellAt(d.cursorRow, d.cursorColumn) = ScreenCell{ch, makeAttribute(console.foreground, console.background)};
    if (d.mode == DisplayMode::Graphics320x200) paintTextCell(console, d.cursorRow, d.cursorColumn);
    ++d.cursorColumn;  // width + 1 leaves the cursor pending
}

}  // namespace

Console::Console(Platform& shownOn, const Font8x8* glyphs) : platform(&shownOn), font(glyphs) {
    for (auto& row : display.cells) row.fill(ScreenCell{' ', makeAttribute(7, 0)});
}

int roundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

void setDisplayMode(Console& console, DisplayMode mode) {
    Display& d = console.display;
    int width = kPageColumns;
    int rows = kPageRows;
    if (mode == DisplayMode::Graphics320x200) {
        width = kGraphicsColumns;
    } else if (mode == DisplayMode::Graphics640x480) {
        rows = kMaxRows;
    } else if (d.mode == DisplayMode::Graphics320x200) {
        width = kGraphicsColumns;  // the text mode keeps the width of the mode before it
    } else if (d.mode == DisplayMode::Text) {
        width = d.width;
    }
    d.mode = mode;
    d.width = width;
    d.rows = rows;
    console.foreground = isGraphics(mode) ? 15 : 7;
    console.background = 0;
    for (auto& row : d.cells) row.fill(blankCell(console));
    for (auto& row : d.pixels) row.fill(0);
    d.paletteBackground = 0;
    d.cursorRow = 1;
    d.cursorColumn = 1;
}

void clearScreen(Console& console) {
    Display& d = console.display;
    if (d.mode == DisplayMode::Text) {
        for (int r = 0; r < kViewportRows; ++r) d.cells[static_cast<std::size_t>(r)].fill(blankCell(console));
    } else {
        for (auto& row : d.cells) row.fill(blankCell(console));
        for (auto& row : d.pixels) row.fill(0);
    }
    d.cursorRow = 1;
    d.cursorColumn = 1;
}

void setColor(Console& console, int foreground, int background) {
    // The attribute byte has four bits of foreground and, in text mode, three
    // of background (the fourth is blink): a wider value would turn into
    // another colour without a sign.
    assert(foreground >= 0 && foreground <= 15);
    assert(background >= 0 && background <= (console.display.mode == DisplayMode::Text ? 7 : 15));
    console.foreground = foreground & 0x0f;
    console.background = background & 0x0f;
    console.display.paletteBackground = console.background;
}

void moveCursor(Console& console, int row, int column) {
    Display& d = console.display;
    // The screens place every item on the grid; the clamp below only keeps a
    // slip from writing outside it.
    assert(row >= 1 && row <= d.rows && column >= 1 && column <= d.width);
    d.cursorRow = row < 1 ? 1 : row > d.rows ? d.rows : row;
    d.cursorColumn = column < 1 ? 1 : column > d.width ? d.width : column;
}

void writeText(Console& console, std::string_view text) {
    for (char ch : text) putCharacter(console, static_cast<std::uint8_t>(ch));
}

void writeLine(Console& console, std::string_view text) {
    writeText(console, text);
    lineAdvance(console);
}

void lineAdvance(Console& console) {
    Display& d = console.display;
    if (d.cursorRow >= kViewportRows) {
        scrollViewport(console);
        d.cursorRow = kViewportRows;
    } else {
        ++d.cursorRow;
    }
    d.cursorColumn = 1;
}

int centreColumn(int width, int length) { return roundHalfEven((width - length) / 2.0); }

std::optional<Key> pollKey(Console& console) { return console.platform->readKey(); }

void waitForAnyKey(Console& console) {
    while (!pollKey(console)) awaitInput(console);
}

void beep(Console& console) { console.platform->ringBell(); }

std::string toLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = asciiLower(c);
    return out;
}

void closeConsole(Console& console) {
    if (console.display.mode != console.startMode) setDisplayMode(console, console.startMode);
    console.display.cursorVisible = true;
    console.display.cursorShape = CursorShape::Start;
    console.platform->present(console.display);
    console.platform->close();
}

void awaitInput(Console& console) {
    console.platform->present(console.display);
    console.platform->waitForInput(-1);
}

void pauseConsole(Console& console, int milliseconds) {
    console.platform->present(console.display);
    console.platform->pause(milliseconds);
}

void showCursor(Console& console, CursorShape shape) {
    console.display.cursorVisible = true;
    console.display.cursorShape = shape;
}

void hideCursor(Console& console) { console.display.cursorVisible = false; }

void endRunOnBreak(Console& console) {
    closeConsole(console);
    console.platform->endRun(console.breakExitStatus);
    std::abort();  // a platform's endRun does not come back
}
