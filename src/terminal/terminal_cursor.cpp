#include "terminal/terminal_cursor.h"

#include <cassert>

namespace {

void keepShorter(std::string& best, std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

std::string csi(int count, char final) {
    std::string out = "\x1b[";
    if (count != 1) out += std::to_string(count);
    out += final;
    return out;
}

std::string cursorPosition(int row, int column) {
    if (column == 1) return row == 1 ? std::string("\x1b[H") : "\x1b[" + std::to_string(row) + "H";
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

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

// A line feed goes straight down (raw mode has no output processing) and
// never scrolls here: the page's rows stand above the terminal's last row.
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

void moveTo(TerminalCursor& cursor, int row, int column, std::string& out) {
    assert(row >= 1 && column >= 1);
    if (cursor.placeKnown && cursor.row == row && cursor.column == column) return;
    std::string best = cursorPosition(row, column);
    if (cursor.placeKnown) {
        if (row == cursor.row + 1) keepShorter(best, "\r\n" + horizontalMove(1, column));
        keepShorter(best, verticalMove(cursor.row, row) + horizontalMove(cursor.column, column));
    }
    out += best;
    placeCursor(cursor, row, column);
}

void placeCursor(TerminalCursor& cursor, int row, int column) {
    cursor.placeKnown = true;
    cursor.row = row;
    cursor.column = column;
}

void forgetPlace(TerminalCursor& cursor) { cursor.placeKnown = false; }

void advanceColumn(TerminalCursor& cursor, int terminalColumns) {
    ++cursor.column;
    if (cursor.column > terminalColumns) cursor.placeKnown = false;
}
