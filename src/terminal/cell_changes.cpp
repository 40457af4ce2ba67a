#include "terminal/cell_changes.h"

#include <algorithm>

#include "console/utf8.h"
#include "terminal/sgr_colours.h"

namespace {

using PageRow = std::array<TerminalCell, kPageColumns>;

// Unchanged cells are written again to reach a changed cell only over this
// many: further on, a cursor move (at most 5 bytes) is always shorter.
constexpr int kRewriteReach = 16;

// A cost no way of writing reaches.
constexpr std::size_t kNever = static_cast<std::size_t>(1) << 20;

std::string csi(int count, char final) {
    std::string out = "\x1b[";
    if (count != 1) out += std::to_string(count);
    out += final;
    return out;
}

void keepShorter(std::string& best, std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
}

// The shortest way along the current row from column `from` to `to`.
std::string horizontalMove(int from, int to) {
    if (from == to) return {};
    std::string best = "\x1b[" + std::to_string(to) + "G";
    if (to == 1) keepShorter(best, "\r");
    if (to > from) {
        keepShorter(best, csi(to - from, 'C'));
    } else {
        keepShorter(best, csi(from - to, 'D'));
        if (from - to <= 3) keepShorter(best, std::string(static_cast<std::size_t>(from - to), '\b'));
    }
    return best;
}

// The shortest way up or down to row `to` in the same column. A line feed
// goes straight down (raw mode has no output processing) and never scrolls
// here: the page's rows stand above the terminal's last row.
std::string verticalMove(int from, int to) {
    if (from == to) return {};
    std::string best = "\x1b[" + std::to_string(to) + "d";
    if (to > from) {
        keepShorter(best, csi(to - from, 'B'));
        if (to - from <= 3) keepShorter(best, std::string(static_cast<std::size_t>(to - from), '\n'));
    } else {
        keepShorter(best, csi(from - to, 'A'));
    }
    return best;
}

// The SGR colours in force and how they are written, apart from the
// renderer so that a way of writing can be priced before it is chosen.
struct Pen {
    bool known = false;
    int fg = 7;
    int bg = 0;
    ColourMode mode = ColourMode::Sgr16;
};

Pen penOf(const Renderer& r) { return {r.penKnown, r.penFg, r.penBg, r.colours}; }

// The SGR that makes the pen show this cell. A blank needs only its
// background, a full block only its foreground. With the 16 SGR colours,
// 22 goes before a dark foreground after a bright one: the Linux console
// keeps the intensity that 90-97 set.
std::string penChange(Pen& pen, const TerminalCell& cell) {
    bool needFg = cell.ch != U' ';
    bool needBg = cell.ch != U'\u2588';
    std::string params;
    if (!pen.known) {
        params = "0;" + foregroundParameters(pen.mode, cell.fg) + ";" + backgroundParameters(pen.mode, cell.bg);
        pen = Pen{true, cell.fg, cell.bg, pen.mode};
    } else {
        if (needFg && cell.fg != pen.fg) {
            if (pen.mode == ColourMode::Sgr16 && cell.fg < 8 && pen.fg >= 8) params += "22;";
            params += foregroundParameters(pen.mode, cell.fg) + ";";
            pen.fg = cell.fg;
        }
        if (needBg && cell.bg != pen.bg) {
            params += backgroundParameters(pen.mode, cell.bg) + ";";
            pen.bg = cell.bg;
        }
        if (params.empty()) return {};
        params.pop_back();
    }
    return "\x1b[" + params + "m";
}

void setPen(Renderer& r, const TerminalCell& cell, std::string& out) {
    Pen pen = penOf(r);
    out += penChange(pen, cell);
    r.penKnown = pen.known;
    r.penFg = pen.fg;
    r.penBg = pen.bg;
}

void writeCell(Renderer& r, const TerminalCell& cell, std::string& out) {
    setPen(r, cell, out);
    out += utf8(cell.ch);
    ++r.cursorColumn;
    // In the last column the terminal waits to wrap: where the next character
    // goes differs between terminals, so the next write places the cursor.
    if (r.cursorColumn > r.columns) r.cursorKnown = false;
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

BlankPlan planBlanks(const Renderer& r, const PageRow& wanted, const PageRow& shown, int first, bool mayErase) {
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

    Pen pen = penOf(r);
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
    std::size_t eraseLine = end == kPageColumns - 1 && r.columns == kPageColumns ? 3 : kNever;
    if (eraseLine < std::min(write, erase)) return {BlankWay::EraseLine, kPageColumns - 1};
    if (erase < write) return {BlankWay::Erase, last};
    return {BlankWay::Write, last};
}

// The changed cells of one page row. `pieces` counts the places the writing
// starts at (each reached by a cursor move, or where the cursor already is).
void writeRow(Renderer& r, int row, const PageRow& wanted, PageRow& shown, bool mayErase, std::string& out,
              int& pieces) {
    auto nextChanged = [&](int c) {
        while (c < kPageColumns &&
               looksSame(shown[static_cast<std::size_t>(c)], wanted[static_cast<std::size_t>(c)]))
            ++c;
        return c;
    };
    int planned = -1;  // the blanks up to here were planned with an earlier one: written
    for (int c = nextChanged(0); c < kPageColumns;) {
        int at = r.cursorColumn - 1;
        bool onRow = r.cursorKnown && r.cursorRow == row + 1;
        if (onRow && at == c) {
            pieces = std::max(pieces, 1);
        } else if (onRow && at < c && reachCell(penOf(r), wanted, at, c).rewrite) {
            for (int k = at; k < c; ++k) {
                writeCell(r, wanted[static_cast<std::size_t>(k)], out);
                shown[static_cast<std::size_t>(k)] = wanted[static_cast<std::size_t>(k)];
            }
        } else {
            moveTo(r, row + 1, c + 1, out);
            ++pieces;
        }
        const TerminalCell& cell = wanted[static_cast<std::size_t>(c)];
        if (cell.ch == U' ' && c > planned) {
            BlankPlan plan = planBlanks(r, wanted, shown, c, mayErase);
            planned = plan.last;
            if (plan.way != BlankWay::Write) {
                setPen(r, cell, out);
                out += plan.way == BlankWay::EraseLine ? std::string("\x1b[K") : csi(plan.last - c + 1, 'X');
                // An erased cell shows the pen's background; its foreground is never seen.
                const TerminalCell erased{U' ', static_cast<std::uint8_t>(r.penFg), cell.bg};
                for (int k = c; k <= plan.last; ++k) shown[static_cast<std::size_t>(k)] = erased;
                c = nextChanged(plan.last + 1);
                continue;
            }
        }
        writeCell(r, cell, out);
        shown[static_cast<std::size_t>(c)] = cell;
        c = nextChanged(c + 1);
    }
}

}  // namespace

std::string cursorPosition(int row, int column) {
    if (column == 1) return row == 1 ? std::string("\x1b[H") : "\x1b[" + std::to_string(row) + "H";
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

void moveTo(Renderer& r, int row, int column, std::string& out) {
    if (r.cursorKnown && r.cursorRow == row && r.cursorColumn == column) return;
    std::string best = cursorPosition(row, column);
    if (r.cursorKnown) {
        if (row == r.cursorRow + 1) keepShorter(best, "\r\n" + horizontalMove(1, column));
        keepShorter(best, verticalMove(r.cursorRow, row) + horizontalMove(r.cursorColumn, column));
    }
    out += best;
    r.cursorKnown = true;
    r.cursorRow = row;
    r.cursorColumn = column;
}

int writeChangedCells(Renderer& r, const PageGrid& target, int pageRows, bool mayErase, std::string& out) {
    int pieces = 0;
    for (int row = 0; row < pageRows; ++row)
        writeRow(r, row, target[static_cast<std::size_t>(row)], r.shown[static_cast<std::size_t>(row)], mayErase, out,
                 pieces);
    return pieces;
}
