#pragma once
// The title screen as the console draws it, for the renderer's tests: the
// rectangles of the animation, and once it is complete the border, lines and
// texts.

#include "console/console.h"

// Rectangle `i` of the 161 the animation grows.
void drawTitleStep(Console& console, int i);

// The border, the two lines and the texts of the finished title.
void finishTitle(Console& console);
