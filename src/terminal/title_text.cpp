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

// One terminal cell of 4x8 pixels from (x0, y0), as four 2x4 quarters. The
// colour most of the cell shows is its ground; a quarter with any other
// colour takes that colour, so a one-pixel line wins over the ground. With a
// stride of 2 the cell stands for 4x16 pixels, every second row of them.
TerminalCell blockCell(const Display& display, int x0, int y0, int stride = 1) {
    // Most cells of the title are one colour (the black before the rectangle
    // reaches them, the blue after): they need no counting.
    const std::uint8_t* first = &display.pixels[static_cast<std::size_t>(y0)][static_cast<std::size_t>(x0)];
    bool oneColour = true;
    for (int k = 0; k < 8 && oneColour; ++k) {
        const std::uint8_t* row =
            &display.pixels[static_cast<std::size_t>(y0 + k * stride)][static_cast<std::size_t>(x0)];
        oneColour = row[0] == first[0] && row[1] == first[0] && row[2] == first[0] && row[3] == first[0];
    }
    if (oneColour) return uniform(shownColourIndex(first[0], display.paletteBackground));

    auto shown = [&](int x, int y) { return shownColour(display, x, y0 + (y - y0) * stride); };
    std::array<int, 16> count{};
    for (int y = y0; y < y0 + 8; ++y)
        for (int x = x0; x < x0 + 4; ++x) ++count[static_cast<std::size_t>(shown(x, y) & 0x0f)];
    int ground = 0;
    for (int c = 1; c < 16; ++c)
        if (count[static_cast<std::size_t>(c)] > count[static_cast<std::size_t>(ground)]) ground = c;

    // quarter[0] top left, [1] top right, [2] bottom left, [3] bottom right
    std::array<int, 4> quarter{};
    for (int q = 0; q < 4; ++q) {
        std::array<int, 16> seen{};
        int qx = x0 + 2 * (q % 2);
        int qy = y0 + 4 * (q / 2);
        for (int y = qy; y < qy + 4; ++y)
            for (int x = qx; x < qx + 2; ++x) ++seen[static_cast<std::size_t>(shown(x, y) & 0x0f)];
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
        first = blockCell(display, 8 * c, 8 * r);
        second = blockCell(display, 8 * c + 4, 8 * r);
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

// On a terminal of 24 rows: grid rows 24 and 25 drawn together in the last
// row, so that the bottom border still shows; for a title that repeats no row.
void foldBottomRow(const Display& display, PageGrid& grid) {
    constexpr int last = kViewportRows - 1;  // grid rows 24 and 25 share this terminal row
    constexpr int columns = kPageColumns / 2;
    // The text of row 24, blanks between its words included, stays legible.
    int textFrom = columns, textTo = -1;
    for (int c = 0; c < columns; ++c) {
        if (isBlankGlyph(display.cellAt(last + 1, c + 1).ch)) continue;
        textFrom = std::min(textFrom, c);
        textTo = c;
    }
    for (int c = 0; c < columns; ++c) {
        if (c >= textFrom && c <= textTo) continue;
        auto& row = grid[static_cast<std::size_t>(last)];
        // Odd pixel rows, so that the bottom border (y 199) is among them.
        row[static_cast<std::size_t>(2 * c)] = blockCell(display, 8 * c, 8 * last + 1, 2);
        row[static_cast<std::size_t>(2 * c + 1)] = blockCell(display, 8 * c + 4, 8 * last + 1, 2);
    }
}

bool rowsLookSame(const std::array<TerminalCell, kPageColumns>& a, const std::array<TerminalCell, kPageColumns>& b) {
    for (int c = 0; c < kPageColumns; ++c) {
        if (!looksSame(a[static_cast<std::size_t>(c)], b[static_cast<std::size_t>(c)])) return false;
    }
    return true;
}

}  // namespace

void fitTitleRows(const Display& display, PageGrid& grid) {
    // The lowest row that shows the same as the row above it goes, and the
    // rows below it move up one: the prompt stays above the bottom border,
    // and the band that loses a row loses nothing it shows.
    for (int r = kPageRows - 1; r >= 1; --r) {
        if (!rowsLookSame(grid[static_cast<std::size_t>(r)], grid[static_cast<std::size_t>(r - 1)])) continue;
        for (int k = r; k + 1 < kPageRows; ++k)
            grid[static_cast<std::size_t>(k)] = grid[static_cast<std::size_t>(k + 1)];
        return;
    }
    foldBottomRow(display, grid);
}
