#pragma once
// The result page: the six standard bobbins of one lamination column with
// their ratings, under a header that repeats the design inputs, and the keys
// that page through the seven columns.

#include "screens/run_state.h"

// Writes the page of the shown column into the result grid, which must be
// on the screen, computing each bobbin's rating just before its row. Every
// text overwrites the one of the previous page; the grid is not redrawn.
void drawResultPage(RunState& state);

// Waits for A, I or F in either case and returns 'a', 'i' or 'f'; every
// other key is refused with a beep. Never spins: with no key waiting it
// blocks until input may be ready.
char readNavigationKey(Console& console);

// 'a' moves the shown column to the next one, 'i' to the previous one; at column 7 or 1
// the move is refused with a beep. 'f' changes nothing. The caller draws the
// page again after 'a' or 'i'.
void applyNavigationKey(RunState& state, char key);
