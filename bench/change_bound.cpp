#include "change_bound.h"

#include <algorithm>
#include <vector>

#include "common/utf8.h"
#include "terminal/sgr_colours.h"

namespace {

constexpr int kMergeGap = 4;

std::size_t digits(int n) {
    std::size_t count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

// ESC [ n X, with n left out when it is 1.
std::size_t relative(int n) { return n == 1 ? 3 : 3 + digits(n); }

std::size_t absolute(int row, int column) {
    if (column == 1) return row == 1 ? 3 : 3 + digits(row);  // ESC[H, ESC[rH
    return 4 + digits(row) + digits(column);                 // ESC[r;cH
}

std::size_t horizontal(int from, int to) {
    if (from == to) return 0;
    std::size_t best = 3 + digits(to);                   // CHA
    if (to == 1) best = std::min<std::size_t>(best, 1);  // CR
    if (to > from) {
        best = std::min(best, relative(to - from));
        if (to > 1) best = std::min(best, 1 + relative(to - 1));  // CR then CUF
    } else {
        best = std::min(best, relative(from - to));
        best = std::min(best, static_cast<std::size_t>(from - to));  // backspaces
    }
    return best;
}

std::size_t sgrBytes(BoundState& s, const TerminalCell& cell) {
    const std::size_t fg = foregroundParameters(s.colours, cell.fg).size();
    const std::size_t bg = backgroundParameters(s.colours, cell.bg).size();
    if (!s.penKnown) {
        // An unknown pen is set in full once: ESC[FF;BBm.
        s.penKnown = true;
        s.penFg = cell.fg;
        s.penBg = cell.bg;
        return 3 + fg + 1 + bg;
    }
    std::size_t params = 0;
    std::size_t count = 0;
    if (cell.ch != U' ' && s.penFg != cell.fg) {  // a blank shows no foreground
        params += fg;
        ++count;
        s.penFg = cell.fg;
    }
    if (cell.ch != U'\u2588' && s.penBg != cell.bg) {  // a full block shows no background
        params += bg;
        ++count;
        s.penBg = cell.bg;
    }
    if (count == 0) return 0;
    return 3 + params + (count - 1);
}

void moveTo(BoundState& s, int row, int column, BoundCount& count) {
    count.moveBytes += shortestMoveBytes(s, row, column);
    s.cursorKnown = true;
    s.cursorRow = row;
    s.cursorColumn = column;
}

}  // namespace

std::size_t shortestMoveBytes(const BoundState& s, int row, int column) {
    if (s.cursorKnown && s.cursorRow == row && s.cursorColumn == column) return 0;
    std::size_t best = absolute(row, column);
    if (!s.cursorKnown) return best;
    if (row == s.cursorRow) return std::min(best, horizontal(s.cursorColumn, column));
    std::size_t vertical = std::min(3 + digits(row), relative(std::abs(row - s.cursorRow)));  // VPA, CUU/CUD
    best = std::min(best, vertical + horizontal(s.cursorColumn, column));
    if (row == s.cursorRow + 1) best = std::min(best, 2 + horizontal(1, column));  // CR LF
    return best;
}

int changedCellCount(const PageGrid& before, const PageGrid& after) {
    int count = 0;
    for (int r = 0; r < kPageRows; ++r) {
        for (int c = 0; c < kPageColumns; ++c) {
            if (!looksSame(before[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)],
                           after[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]))
                ++count;
        }
    }
    return count;
}

BoundCount changedRunsBound(BoundState& s, const PageGrid& before, const PageGrid& after, int cursorRow,
                            int cursorColumn, bool shapeChanged) {
    BoundCount count;
    for (int r = 0; r < kPageRows; ++r) {
        const auto& was = before[static_cast<std::size_t>(r)];
        const auto& now = after[static_cast<std::size_t>(r)];
        std::vector<int> changed;
        for (int c = 0; c < kPageColumns; ++c) {
            if (!looksSame(was[static_cast<std::size_t>(c)], now[static_cast<std::size_t>(c)])) changed.push_back(c);
        }
        count.changedCells += static_cast<int>(changed.size());
        for (std::size_t i = 0; i < changed.size();) {
            int first = changed[i];
            int last = first;
            std::size_t j = i + 1;
            while (j < changed.size() && changed[j] - last - 1 <= kMergeGap) last = changed[j++];
            ++count.runs;
            moveTo(s, r + 1, first + 1, count);
            for (int c = first; c <= last; ++c) {
                const TerminalCell& cell = now[static_cast<std::size_t>(c)];
                count.sgrBytes += sgrBytes(s, cell);
                count.textBytes += utf8Length(cell.ch);
                ++count.cellsWritten;
                ++s.cursorColumn;
            }
            if (s.cursorColumn > kPageColumns) s.cursorKnown = false;
            i = j;
        }
    }
    if (cursorRow > 0) moveTo(s, cursorRow, cursorColumn, count);

    constexpr std::size_t kSynchronizedBytes = 16;  // ESC[?2026h ... ESC[?2026l
    constexpr std::size_t kVisibilityBytes = 6;     // ESC[?25h or ESC[?25l
    constexpr std::size_t kShapeBytes = 5;          // ESC[n q
    if (s.synchronizedOutput && count.runs >= 2) count.envelopeBytes += kSynchronizedBytes;
    if ((cursorRow > 0) != s.cursorShown) count.envelopeBytes += kVisibilityBytes;
    if (shapeChanged) count.envelopeBytes += kShapeBytes;
    s.cursorShown = cursorRow > 0;
    return count;
}
