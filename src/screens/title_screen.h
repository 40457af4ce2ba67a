#pragma once
// The two screens before the data-entry form: the animated title on the
// 320x200 graphics screen and the framed presentation page.

#include "console/console.h"

// Pause after each of the 161 steps of the growing rectangle, so that the
// whole animation takes about a second.
inline constexpr int kTitleStepMilliseconds = 6;

// Expects Graphics320x200, freshly cleared. Grows the blue rectangle from the
// centre, draws the white border and the two white lines, then writes the
// author line, the three title lines and the prompt on the 40x25 text grid.
// Leaves the colour at light blue on blue.
void drawTitleScreen(Console& console);

// Expects the 80x25 text mode. The framed page that says what the program
// provides, with its prompt on row 23. Leaves the colour at white on blue.
void drawPresentationPage(Console& console);
