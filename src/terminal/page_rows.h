#pragma once
// Which of the page's rows the terminal shows. Row 25 is never written, so 24
// rows show a whole page. Every text page leaves its row 1 blank (its frame
// stands on rows 2-24), so on a terminal of 23 rows a page whose row 1 shows
// nothing stands there with row 1 left out: its row 2 on the terminal's row 1.
// A page that shows something on row 1 still needs 24 rows. The title is laid
// out for the rows there are (fitTitleRows) and needs 23.

#include "console/display.h"

inline constexpr int kShortestTerminalRows = kViewportRows - 1;

// The rows the terminal needs to show this display whole: 23, or 24 for a
// text page with something on its row 1 (a character, two backgrounds, the
// cursor).
int rowsNeeded(const Display& display);

// The display's row that stands on the terminal's row 1: 2 on a terminal of
// fewer than 24 rows, where a text page's row 1 is left out; 1 otherwise.
int firstShownRow(const Display& display, int terminalRows);
