#pragma once
// Everything the emulated display shows: mode, character cells, cursor and the
// 320x200 pixel surface. The console owns one; the platform is handed it to show.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "console/screen_geometry.h"

enum class DisplayMode { Graphics320x200, Graphics640x480, Text };

// Overwrite shows an underline, insert a half-height block; Start is the shape
// the platform had when the run began.
enum class CursorShape { Start, Underline, HalfBlock };

struct ScreenCell {
    std::uint8_t ch = ' ';     // code page 437
    std::uint8_t attr = 0x07;  // bits 0-3 foreground, 4-6 background, 7 blink
    friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

inline constexpr std::uint8_t makeAttribute(int foreground, int background) {
    return static_cast<std::uint8_t>((foreground & 0x0f) | ((background & 0x07) << 4));
}
inline constexpr int foregroundOf(std::uint8_t attr) { return attr & 0x0f; }
inline constexpr int backgroundOf(std::uint8_t attr) { return (attr >> 4) & 0x07; }

struct Display {
    DisplayMode mode = DisplayMode::Text;
    int width = kPageColumns;  // columns of the text grid: 80, or 40 in Graphics320x200 (and Text after it)
    int rows = kPageRows;      // rows of the text grid
    // cells[r][c] is the cell at row r + 1, column c + 1. In Graphics320x200
    // the 40x25 text grid is kept here too, beside its pixels.
    std::array<std::array<ScreenCell, kPageColumns>, kMaxRows> cells{};
    int cursorRow = 1;     // 1-based
    int cursorColumn = 1;  // 1-based; width + 1 is the pending cursor
    bool cursorVisible = false;
    CursorShape cursorShape = CursorShape::Start;
    // Graphics320x200: colour index of each pixel, pixels[y][x].
    std::array<std::array<std::uint8_t, kPixelWidth>, kPixelHeight> pixels{};
    int paletteBackground = 0;  // the colour index 0 shows: the background of the last setColor

    // Every member compared: a display equal to the one shown need not be shown again.
    friend bool operator==(const Display&, const Display&) = default;

    // The cell at row, column (1-based), which lies on the grid of the mode.
    ScreenCell& cellAt(int row, int column) {
        assert(row >= 1 && row <= rows && column >= 1 && column <= width);
        return cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    }
    const ScreenCell& cellAt(int row, int column) const {
        assert(row >= 1 && row <= rows && column >= 1 && column <= width);
        return cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    }
};

// The colour a colour index of the surface or a cell's foreground in the
// graphics mode shows: index 0 shows the palette's background, every other
// index itself.
inline constexpr int shownColourIndex(int index, int paletteBackground) {
    assert(index >= 0 && index <= 15 && paletteBackground >= 0 && paletteBackground <= 15);
    return index == 0 ? paletteBackground : index;
}
