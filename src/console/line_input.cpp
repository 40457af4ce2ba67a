#include "console/line_input.h"

#include <algorithm>

#include "console/line_edit.h"

namespace {

constexpr int kBreakPauseMs = 500;  // between the break message and its key wait

// The line's cells are counted from the top left of the screen, row by row:
// the cell of character i is origin + i. Scrolling the screen up moves the
// origin back by one row's width; cells before 0 have left the screen.
int cellOf(int origin, std::size_t index) { return origin + static_cast<int>(index); }

int cursorCell(const Console& console) {
    const Display& d = console.display;
    return (d.cursorRow - 1) * d.width + (d.cursorColumn - 1);  // a pending cursor counts as the next row
}

void moveToCell(Console& console, int cell) {
    const int width = console.display.width;
    moveCursor(console, cell / width + 1, cell % width + 1);
}

// Scrolls the screen until the cell of character index lies on row 24 or above.
void bringIntoView(Console& console, int& origin, std::size_t index) {
    const int width = console.display.width;
    while (cellOf(origin, index) >= kViewportRows * width) {
        moveCursor(console, kViewportRows, 1);
        lineAdvance(console);
        origin -= width;
    }
}

// Rewrites the cells of characters from to to - 1: the line's text, and blanks
// where the line has become shorter.
void repaint(Console& console, int origin, std::string_view text, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        const int cell = cellOf(origin, i);
        if (cell < 0) continue;
        moveToCell(console, cell);
        writeText(console, i < text.size() ? text.substr(i, 1) : std::string_view(" "));
    }
}

std::size_t firstDifference(std::string_view a, std::string_view b) {
    const auto [at, unused] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(at - a.begin());
}

void discardWaitingKeys(Console& console) {
    while (pollKey(console)) {
    }
}

// The next key; the cursor is shown, in the shape of the mode, only while
// there is none to read.
Key waitForKeyShowingCursor(Console& console, bool insert) {
    std::optional<Key> key = pollKey(console);
    while (!key) {
        showCursor(console, insert ? CursorShape::HalfBlock : CursorShape::Underline);
        awaitInput(console);
        key = pollKey(console);
    }
    hideCursor(console);
    return *key;
}

// Ctrl-C and Ctrl-Break: the run ends after the break message and one key.
[[noreturn]] void breakRun(Console& console, int origin, const LineEdit& line) {
    discardWaitingKeys(console);
    moveToCell(console, cellOf(origin, line.text.size()));
    writeText(console, "*Break*");
    lineAdvance(console);
    writeText(console, "Hit any key to return to system");
    pauseConsole(console, kBreakPauseMs);
    discardWaitingKeys(console);
    waitForAnyKey(console);
    lineAdvance(console);
    endRunOnBreak(console);
}

// The line advance after Enter, from the row of the edit position. After a
// character in the last column the cursor is pending on that character's row,
// as after any write, so an edit position at the end of a line that fills its
// last row advances from that row, not from the row below it.
void advanceFromEditPosition(Console& console, int origin, const LineEdit& line) {
    int cell = cellOf(origin, line.position);
    const bool pending = line.position > 0 && line.position == line.text.size() && cell % console.display.width == 0;
    if (pending) --cell;
    moveToCell(console, cell);
    lineAdvance(console);
}

// Edits a line from the cursor until Enter, then advances from the row of the
// edit position; returns the typed text.
std::string editLine(Console& console) {
    LineEdit line;
    int origin = cursorCell(console);
    bringIntoView(console, origin, 0);
    moveToCell(console, origin);
    for (;;) {
        const Key key = waitForKeyShowingCursor(console, line.insert);
        const LineAction action = lineActionFor(key);
        if (action == LineAction::Break) breakRun(console, origin, line);
        if (action == LineAction::Refuse || !editFits(line, action)) {
            beep(console);
            continue;
        }
        const std::string before = line.text;
        applyEdit(line, action, static_cast<char>(key.code));
        if (action == LineAction::Enter) break;
        bringIntoView(console, origin, line.text.size());
        repaint(console, origin, line.text, firstDifference(before, line.text),
                std::max(before.size(), line.text.size()));
        moveToCell(console, cellOf(origin, line.position));
    }
    advanceFromEditPosition(console, origin, line);
    return line.text;
}

}  // namespace

std::string readLine(Console& console, std::string_view prompt) {
    for (;;) {
        writeText(console, prompt);
        writeText(console, "? ");
        const std::string text = editLine(console);
        if (auto item = lineItem(text)) return *item;
        lineAdvance(console);
        writeText(console, "Redo from start");
        lineAdvance(console);
    }
}
