#pragma once
// The terminal's cursor as the renderer knows it, its place and its look
// (shown, shape), and the shortest sequences that move it (ECMA-48).

#include <string>

#include "console/display.h"

struct TerminalCursor {
    bool placeKnown = false;
    int row = 1;
    int column = 1;
    bool shown = false;  // the start sequence hides it
    CursorShape shape = CursorShape::Start;
    bool lookKnown = true;  // false after a forced redraw: visibility and shape are sent again
};

// CSI n final, with the count left out when it is 1 (its default).
std::string csi(int count, char final);

// CUP to (row, column), in its shortest form.
std::string cursorPosition(int row, int column);

// The shortest way along the current row from column `from` to `to`.
std::string horizontalMove(int from, int to);

// The shortest way up or down to row `to` in the same column.
std::string verticalMove(int from, int to);

// Moves the cursor to (row, column) by the shortest sequence.
void moveTo(TerminalCursor& cursor, int row, int column, std::string& out);

// Where the terminal has put the cursor itself (after a clear: home).
void placeCursor(TerminalCursor& cursor, int row, int column);

// The cursor's place is no longer known (a picture or text moved it).
void forgetPlace(TerminalCursor& cursor);

// A character was written at the cursor. In the last of the terminal's
// columns it waits to wrap, and where the next character goes differs
// between terminals: the next write places the cursor.
void advanceColumn(TerminalCursor& cursor, int terminalColumns);
