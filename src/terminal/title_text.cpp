#include "terminal/title_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "console/cp437.h"
#include "console/graphics.h"

namespace {

constexpr char32_t kUpperHalf = U'\u2580';
constexpr char32_t kLowerHalf = U'\u2584';
constexpr char32_t kFullBlock = U'\u2588';
constexpr char32_t kLeftHalf = U'\u258C';
constexpr char32_t kRightHalf = U'\u2590';

bool isBright(int colour) { return colour >= 8; }

TerminalCell uniform(int colour) {
    if (isBright(colour)) return {kFullBlock, static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour & 7)};
    return {U' ', static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour)};
}

// Two colours split across the cell: `first` on top (or left), `second` below
// (or right). A background can only be dark, so a bright colour goes in front.
TerminalCell split(int first, int second, bool across) {
    if (first == second) return uniform(first);
    char32_t firstGlyph = across ? kUpperHalf : kLeftHalf;
    char32_t secondGlyph = across ? kLowerHalf : kRightHalf;
    if (isBright(second) && !isBright(first))
        return {secondGlyph, static_cast<std::uint8_t>(second), static_cast<std::uint8_t>(first)};
    return {firstGlyph, static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second & 7)};
}

// The pixel rows one terminal cell stands for, top to bottom: the eight of
// its grid row, or every second row of two grid rows that share a terminal row.
using PixelRows = std::array<int, 8>;

PixelRows pixelRowsOf(int gridRow) {
    PixelRows rows{};
    for (int k = 0; k < 8; ++k) rows[static_cast<std::size_t>(k)] = 8 * gridRow + k;
    return rows;
}

// The odd rows, so that the bottom border (y 199) is among them.
PixelRows oddPixelRowsOf(int upperGridRow, int lowerGridRow) {
    PixelRows rows{};
    for (int k = 0; k < 4; ++k) {
        rows[static_cast<std::size_t>(k)] = 8 * upperGridRow + 2 * k + 1;
        rows[static_cast<std::size_t>(k + 4)] = 8 * lowerGridRow + 2 * k + 1;
    }
    return rows;
}

// One terminal cell of 4 pixels across from x0 and the 8 pixel rows given, as
// four 2x4 quarters. The colour most of the cell shows is its ground; a
// quarter with any other colour takes that colour, so a one-pixel line wins
// over the ground.
TerminalCell blockCell(const Display& display, int x0, const PixelRows& ys) {
    // Most cells of the title are one colour (the black before the rectangle
    // reaches them, the blue after): they need no counting.
    const auto pixelRow = [&](int k) {
        return &display.pixels[static_cast<std::size_t>(ys[static_cast<std::size_t>(k)])][static_cast<std::size_t>(x0)];
    };
    const std::uint8_t first = pixelRow(0)[0];
    bool oneColour = true;
    for (int k = 0; k < 8 && oneColour; ++k) {
        const std::uint8_t* row = pixelRow(k);
        oneColour = row[0] == first && row[1] == first && row[2] == first && row[3] == first;
    }
    if (oneColour) return uniform(shownColourIndex(first, display.paletteBackground));

    auto shown = [&](int x, int k) { return shownColour(display, x, ys[static_cast<std::size_t>(k)]); };
    std::array<int, 16> count{};
    for (int k = 0; k < 8; ++k)
        for (int x = x0; x < x0 + 4; ++x) ++count[static_cast<std::size_t>(shown(x, k) & 0x0f)];
    int ground = 0;
    for (int c = 1; c < 16; ++c)
        if (count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(ground)]) ground = c;

    // quarter[0] top left, [1] top right, [2] bottom left, [3] bottom right
    std::array<int, 4> quarter{};
    for (int q = 0; q < 4; ++q) {
        std::array<int, 16> seen{};
        int qx = x0 + 2 * (q % 2);
        int qk = 4 * (q / 2);
        for (int k = qk; k < qk + 4; ++k)
            for (int x = qx; x < qx + 2; ++x) ++seen[static_cast<std::size_t>(shown(x, k) & 0x0f)];
        int pick = ground;
        for (int c = 0; c < 16; ++c) {
            if (c == ground || seen[static_cast<std::size_t>(c)] == 0) continue;
            if (pick == ground || seen[static_cast<std::size_t>(c)] > seen[static_cast<std::size_t>(pick)]) pick = c;
        }
        quarter[static_cast<std::size_t>(q)] = pick;
    }
    auto weight = [&](int q) { return quarter[static_cast<std::size_t>(q)] == ground ? 1 : 2; };
    // The colour of a half made of quarters a and b, and how much of the
    // cell's detail it keeps.
    auto half = [&](int a, int b, int& score) {
        int ca = quarter[static_cast<std::size_t>(a)], cb = quarter[static_cast<std::size_t>(b)];
        if (ca == cb) {
            score += weight(a) + weight(b);
            return ca;
        }
        if (weight(b) > weight(a)) {
            score += weight(b);
            return cb;
        }
        score += weight(a);
        return ca;
    };

    int bestScore = -1;
    TerminalCell best = uniform(ground);
    for (int c : quarter) {
        int score = 0;
        for (int q = 0; q < 4; ++q) score += quarter[static_cast<std::size_t>(q)] == c ? weight(q) : 0;
        if (score > bestScore) {
            bestScore = score;
            best = uniform(c);
        }
    }
    int acrossScore = 0;
    int top = half(0, 1, acrossScore), bottom = half(2, 3, acrossScore);
    if (acrossScore > bestScore) {
        bestScore = acrossScore;
        best = split(top, bottom, true);
    }
    int downScore = 0;
    int left = half(0, 2, downScore), right = half(1, 3, downScore);
    if (downScore > bestScore) best = split(left, right, false);
    return best;
}

// The two terminal cells of the 8x8 cell at grid row r, column c.
void titleCell(const Display& display, int r, int c, PageGrid& grid) {
    const int background = display.paletteBackground & 7;
    const ScreenCell& cell = display.cellAt(r + 1, c + 1);
    TerminalCell& first = grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(2 * c)];
    TerminalCell& second = grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(2 * c + 1)];
    if (!isBlankGlyph(cell.ch)) {
        const int fg = shownColourIndex(foregroundOf(cell.attr), display.paletteBackground);
        first = {cp437ToUnicode(cell.ch), static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(background)};
        second = {U' ', static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(background)};
    } else {
        first = blockCell(display, 8 * c, pixelRowsOf(r));
        second = blockCell(display, 8 * c + 4, pixelRowsOf(r));
    }
}

// Whether the 8x8 pixels of grid cell (r, c) differ from the cache's, and
// if so the cache takes them.
bool takePixels(const Display& display, int r, int c, TitleTextCache& cache) {
    bool changed = false;
    for (int y = 8 * r; y < 8 * r + 8; ++y) {
        const std::uint8_t* now = &display.pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(8 * c)];
        std::uint8_t* kept = &cache.pixels[static_cast<std::size_t>(y)][static_cast<std::size_t>(8 * c)];
        if (std::memcmp(now, kept, 8) == 0) continue;
        std::memcpy(kept, now, 8);
        changed = true;
    }
    return changed;
}

}  // namespace

void titleTextCells(const Display& display, PageGrid& grid) {
    for (int r = 0; r < kPageRows; ++r) {
        for (int c = 0; c < kPageColumns / 2; ++c) titleCell(display, r, c, grid);
    }
}

void updateTitleTextCells(const Display& display, TitleTextCache& cache) {
    // Index 0 shows the palette's background: a new one changes every cell.
    const bool all = !cache.valid || cache.paletteBackground != display.paletteBackground;
    cache.valid = true;
    cache.paletteBackground = display.paletteBackground;
    for (int r = 0; r < kPageRows; ++r) {
        for (int c = 0; c < kPageColumns / 2; ++c) {
            const ScreenCell& cell = display.cellAt(r + 1, c + 1);
            ScreenCell& kept = cache.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            const bool pixels = takePixels(display, r, c, cache);
            const bool character = !(cell == kept);
            kept = cell;
            if (all || pixels || character) titleCell(display, r, c, cache.grid);
        }
    }
}

namespace {

using TerminalRow = std::array<TerminalCell, kPageColumns>;

bool rowsLookSame(const TerminalRow& a, const TerminalRow& b) {
    for (int c = 0; c < kPageColumns; ++c) {
        if (!looksSame(a[static_cast<std::size_t>(c)], b[static_cast<std::size_t>(c)])) return false;
    }
    return true;
}

// The title's rows as the terminal shows them: the grid row each terminal
// row stands for, and for a row that two grid rows share, the lower one.
struct TitleRows {
    PageGrid& grid;
    std::array<int, kPageRows> source{};
    std::array<int, kPageRows> sharedWith{};  // -1: the row stands alone
    int count = kPageRows;
};

void removeRow(TitleRows& t, int at) {
    for (int k = at; k + 1 < t.count; ++k) {
        t.grid[static_cast<std::size_t>(k)] = t.grid[static_cast<std::size_t>(k + 1)];
        t.source[static_cast<std::size_t>(k)] = t.source[static_cast<std::size_t>(k + 1)];
        t.sharedWith[static_cast<std::size_t>(k)] = t.sharedWith[static_cast<std::size_t>(k + 1)];
    }
    --t.count;
}

// The lowest row that shows the same as the row above it goes: the band that
// loses a row loses nothing it shows. False where no row repeats.
bool dropRepeatedRow(TitleRows& t) {
    for (int r = t.count - 1; r >= 1; --r) {
        if (!rowsLookSame(t.grid[static_cast<std::size_t>(r)], t.grid[static_cast<std::size_t>(r - 1)])) continue;
        removeRow(t, r);
        return true;
    }
    return false;
}

// Terminal rows `at` and `at` + 1 drawn together in one, every second pixel
// row of each, so that thin lines and the bottom border still show; the text
// of the upper one, blanks between its words included, stays legible.
void shareRow(const Display& display, TitleRows& t, int at) {
    constexpr int columns = kPageColumns / 2;
    const int upper = t.source[static_cast<std::size_t>(at)];
    const int lower = t.source[static_cast<std::size_t>(at + 1)];
    int textFrom = columns, textTo = -1;
    for (int c = 0; c < columns; ++c) {
        if (isBlankGlyph(display.cellAt(upper + 1, c + 1).ch)) continue;
        textFrom = std::min(textFrom, c);
        textTo = c;
    }
    const PixelRows ys = oddPixelRowsOf(upper, lower);
    TerminalRow& row = t.grid[static_cast<std::size_t>(at)];
    for (int c = 0; c < columns; ++c) {
        if (c >= textFrom && c <= textTo) continue;
        row[static_cast<std::size_t>(2 * c)] = blockCell(display, 8 * c, ys);
        row[static_cast<std::size_t>(2 * c + 1)] = blockCell(display, 8 * c + 4, ys);
    }
    t.sharedWith[static_cast<std::size_t>(at)] = lower;
    removeRow(t, at + 1);
}

}  // namespace

void fitTitleRows(const Display& display, PageGrid& grid, int rows) {
    TitleRows t{grid};
    for (int r = 0; r < kPageRows; ++r) {
        t.source[static_cast<std::size_t>(r)] = r;
        t.sharedWith[static_cast<std::size_t>(r)] = -1;
    }
    while (t.count > rows && dropRepeatedRow(t)) {
    }
    // Where no row repeats, the last two rows that stand alone share one,
    // from the bottom up: the prompt stays above the bottom border.
    for (int at = t.count - 2; t.count > rows && at >= 0; --at) {
        if (t.sharedWith[static_cast<std::size_t>(at)] < 0 && t.sharedWith[static_cast<std::size_t>(at + 1)] < 0)
            shareRow(display, t, at);
    }
}
