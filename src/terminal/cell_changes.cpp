#include "terminal/cell_changes.h"

#include <algorithm>
#include <cassert>

#include "common/utf8.h"

namespace {

using PageRow = std::array<TerminalCell, kPageColumns>;

// Unchanged cells are written again to reach a changed cell only over this
// many: further on, a cursor move (at most 5 bytes) is always shorter.
constexpr int kRewriteReach = 16;

// A cost no way of writing reaches.
constexpr std::size_t kNever = static_cast<std::size_t>(1) << 20;

void writeCell(CellWriter& w, const TerminalCell& cell, std::string& out) {
    out += penChange(w.pen, cell);
    if (w.charset != nullptr) {
        appendGlyph(*w.charset, cell.ch, w.inGraphics, out);
    } else {
        out += utf8(cell.ch);
    }
    advanceColumn(w.cursor, w.terminalColumns);
}

// From cell `at` of a row (0-based, the cursor there) to cell `to`, ready to
// write it: the bytes of a cursor move, or of the cells between written
// again, each with the colour the cell at `to` then needs.
struct Reach {
    std::size_t bytes = 0;
    bool rewrite = false;
};

Reach reachCell(Pen pen, const PageRow& wanted, int at, int to) {
    Pen moved = pen;
    std::size_t move = horizontalMove(at + 1, to + 1).size();
    Reach best{move + penChange(moved, wanted[static_cast<std::size_t>(to)]).size(), false};
    if (at >= to || to - at > kRewriteReach) return best;
    std::size_t rewrite = 0;
    for (int c = at; c <= to && rewrite <= best.bytes; ++c) {
        const TerminalCell& cell = wanted[static_cast<std::size_t>(c)];
        rewrite += penChange(pen, cell).size() + (c < to ? utf8Length(cell.ch) : 0);
    }
    if (rewrite <= best.bytes) best = Reach{rewrite, true};
    return best;
}

// A changed blank starts a stretch of wanted blanks on one background. It is
// written as blanks, erased with ECH (CSI n X: n cells from the cursor in the
// pen's background, the cursor stays), or, when the stretch runs to the end
// of the row and the page is as wide as the terminal, erased with EL (CSI K),
// whichever is shortest, counting the way to the next changed cell.
enum class BlankWay { Write, Erase, EraseLine };

struct BlankPlan {
    BlankWay way = BlankWay::Write;
    int last = 0;  // the last cell the plan covers: erased, or written as blanks
};

BlankPlan planBlanks(const CellWriter& w, const PageRow& wanted, const PageRow& shown, int first, bool mayErase) {
    if (!mayErase) return {BlankWay::Write, kPageColumns - 1};
    auto changed = [&](int c) {
        return !looksSame(shown[static_cast<std::size_t>(c)], wanted[static_cast<std::size_t>(c)]);
    };
    auto blankOn = [&](int c, int bg) {
        const TerminalCell& cell = wanted[static_cast<std::size_t>(c)];
        return cell.ch == U' ' && cell.bg == bg;
    };
    const int bg = wanted[static_cast<std::size_t>(first)].bg;
    int end = first;
    while (end + 1 < kPageColumns && blankOn(end + 1, bg)) ++end;
    int last = first;
    for (int c = first; c <= end; ++c)
        if (changed(c)) last = c;
    // Up to three blanks are never longer than an erase (3 bytes or more),
    // and leave the cursor nearer to what follows.
    if (last - first < 3) return {BlankWay::Write, last};
    int next = end + 1;
    while (next < kPageColumns && !changed(next)) ++next;

    Pen pen = w.pen;
    penChange(pen, wanted[static_cast<std::size_t>(first)]);  // every way needs the background first
    std::size_t write = 0;
    int at = first;
    for (int c = first; c <= last; ++c) {
        if (!changed(c)) continue;
        write += (c == at ? 0 : std::min(horizontalMove(at + 1, c + 1).size(), static_cast<std::size_t>(c - at))) + 1;
        at = c + 1;
    }
    std::size_t erase = csi(last - first + 1, 'X').size();
    if (next < kPageColumns) {
        write += reachCell(pen, wanted, at, next).bytes;
        erase += reachCell(pen, wanted, first, next).bytes;
    }
    std::size_t eraseLine = end == kPageColumns - 1 && w.terminalColumns == kPageColumns ? 3 : kNever;
    if (eraseLine < std::min(write, erase)) return {BlankWay::EraseLine, kPageColumns - 1};
    if (erase < write) return {BlankWay::Erase, last};
    return {BlankWay::Write, last};
}

// What a run of cells changes, kept to take it back where it passes the budget.
struct RunStart {
    bool taken = false;  // a run has been started since the writing began
    std::size_t outSize = 0;
    Pen pen;
    TerminalCursor cursor;
    bool inGraphics = false;
    int row = -1;
    PageRow shown{};
};

// At the start of a run (or the end of the writing): where the run before
// took the output past the budget, and it was not the first, it is taken
// back and the writing stops. Otherwise the state here is kept for the next.
bool budgetStops(CellWriter& w, RunStart& run, int row, const PageRow& shown, std::string& out, bool ending) {
    if (w.budget == 0) return false;
    if (run.taken && run.row >= 0 && out.size() > w.budget) {
        out.resize(run.outSize);
        w.pen = run.pen;
        w.cursor = run.cursor;
        w.inGraphics = run.inGraphics;
        w.shown[static_cast<std::size_t>(run.row)] = run.shown;
        w.stopped = true;
        return true;
    }
    if (ending) return false;
    if (run.row >= 0) run.taken = true;
    run = RunStart{run.taken, out.size(), w.pen, w.cursor, w.inGraphics, row, shown};
    return false;
}

// The changed cells of one page row. `pieces` counts the places the writing
// starts at (each reached by a cursor move, or where the cursor already is).
void writeRow(CellWriter& w, int row, const PageRow& wanted, PageRow& shown, bool mayErase, std::string& out,
              int& pieces, RunStart& run) {
    auto nextChanged = [&](int c) {
        while (c < kPageColumns && looksSame(shown[static_cast<std::size_t>(c)], wanted[static_cast<std::size_t>(c)]))
            ++c;
        return c;
    };
    int planned = -1;  // the blanks up to here were planned with an earlier one: written
    for (int c = nextChanged(0); c < kPageColumns;) {
        int at = w.cursor.column - 1;
        bool onRow = w.cursor.placeKnown && w.cursor.row == row + 1;
        if (onRow && at == c) {
            pieces = std::max(pieces, 1);
        } else if (onRow && at < c && reachCell(w.pen, wanted, at, c).rewrite) {
            for (int k = at; k < c; ++k) {
                writeCell(w, wanted[static_cast<std::size_t>(k)], out);
                shown[static_cast<std::size_t>(k)] = wanted[static_cast<std::size_t>(k)];
            }
        } else {
            if (budgetStops(w, run, row, shown, out, false)) return;
            moveTo(w.cursor, row + 1, c + 1, out);
            ++pieces;
        }
        const TerminalCell& cell = wanted[static_cast<std::size_t>(c)];
        if (cell.ch == U' ' && c > planned) {
            BlankPlan plan = planBlanks(w, wanted, shown, c, mayErase);
            planned = plan.last;
            if (plan.way != BlankWay::Write) {
                out += penChange(w.pen, cell);
                out += plan.way == BlankWay::EraseLine ? std::string("\x1b[K") : csi(plan.last - c + 1, 'X');
                // An erased cell shows the pen's background; its foreground is never seen.
                const TerminalCell erased{U' ', static_cast<std::uint8_t>(w.pen.fg), cell.bg};
                for (int k = c; k <= plan.last; ++k) shown[static_cast<std::size_t>(k)] = erased;
                c = nextChanged(plan.last + 1);
                continue;
            }
        }
        writeCell(w, cell, out);
        shown[static_cast<std::size_t>(c)] = cell;
        c = nextChanged(c + 1);
    }
}

int writeRows(CellWriter& w, const PageGrid& target, int pageRows, bool mayErase, std::string& out) {
    int pieces = 0;
    RunStart run;
    for (int row = 0; row < pageRows && !w.stopped; ++row)
        writeRow(w, row, target[static_cast<std::size_t>(row)], w.shown[static_cast<std::size_t>(row)], mayErase, out,
                 pieces, run);
    if (!w.stopped) budgetStops(w, run, 0, w.shown[0], out, true);
    return pieces;
}

// The first cell (row * kPageColumns + column) of the blanks on one
// background that end the page and that the terminal does not show yet;
// -1 when the page ends otherwise or nothing there changed.
int firstChangedTrailingBlank(const PageGrid& shown, const PageGrid& target, int pageRows) {
    auto cellAt = [](const PageGrid& grid, int at) -> const TerminalCell& {
        return grid[static_cast<std::size_t>(at / kPageColumns)][static_cast<std::size_t>(at % kPageColumns)];
    };
    const int end = pageRows * kPageColumns;
    const TerminalCell& last = cellAt(target, end - 1);
    if (last.ch != U' ') return -1;
    int from = end;
    while (from > 0 && cellAt(target, from - 1).ch == U' ' && cellAt(target, from - 1).bg == last.bg) --from;
    while (from < end && looksSame(cellAt(shown, from), cellAt(target, from))) ++from;
    return from < end ? from : -1;
}

// Erases the page from cell `from` to the end of the screen in the
// background of those blanks, then writes what else changed.
int eraseToEndThenWrite(CellWriter& w, const PageGrid& target, int pageRows, int from, std::string& out) {
    const int row = from / kPageColumns, column = from % kPageColumns;
    const TerminalCell& blank = target[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    moveTo(w.cursor, row + 1, column + 1, out);
    out += penChange(w.pen, blank);
    out += "\x1b[J";
    // An erased cell shows the pen's background; its foreground is never seen.
    const TerminalCell erased{U' ', static_cast<std::uint8_t>(w.pen.fg), blank.bg};
    for (int at = from; at < pageRows * kPageColumns; ++at)
        w.shown[static_cast<std::size_t>(at / kPageColumns)][static_cast<std::size_t>(at % kPageColumns)] = erased;
    return 1 + writeRows(w, target, pageRows, true, out);
}

// What writing the cells changes in the writer, kept to try a second way.
struct WriterState {
    PageGrid shown;
    Pen pen;
    TerminalCursor cursor;
    bool inGraphics;
};

WriterState keptState(const CellWriter& w) { return {w.shown, w.pen, w.cursor, w.inGraphics}; }

void restoreState(CellWriter& w, const WriterState& state) {
    w.shown = state.shown;
    w.pen = state.pen;
    w.cursor = state.cursor;
    w.inGraphics = state.inGraphics;
}

// G0 back to ASCII at the end of the cells.
int finishWriting(CellWriter& w, int pieces, std::string& out) {
    if (w.inGraphics) {
        out += kAsciiCharset;
        w.inGraphics = false;
    }
    return pieces;
}

}  // namespace

int writeChangedCells(CellWriter& w, const PageGrid& target, int pageRows, bool mayErase, std::string& out) {
    assert(pageRows >= 1 && pageRows <= kPageRows);
    assert(w.terminalColumns >= kPageColumns);
    // An erase to the end of the screen reaches past the page unless the
    // page fills the terminal; it is taken where it comes out shorter.
    const bool fills = w.terminalColumns == kPageColumns && w.terminalRows == pageRows;
    // With a budget, the runs go in the page's order alone.
    const int from = mayErase && fills && w.budget == 0 ? firstChangedTrailingBlank(w.shown, target, pageRows) : -1;
    if (from < 0) return finishWriting(w, writeRows(w, target, pageRows, mayErase, out), out);
    // Both ways from the same state; the shorter one stands.
    const WriterState before = keptState(w);
    std::string erasing;
    const int erasingPieces = eraseToEndThenWrite(w, target, pageRows, from, erasing);
    const WriterState afterErasing = keptState(w);
    restoreState(w, before);
    std::string writing;
    const int writingPieces = writeRows(w, target, pageRows, mayErase, writing);
    if (writing.size() <= erasing.size()) {
        out += writing;
        return finishWriting(w, writingPieces, out);
    }
    restoreState(w, afterErasing);
    out += erasing;
    return finishWriting(w, erasingPieces, out);
}
