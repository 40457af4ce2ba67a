#pragma once
// The single-line drawings every text page stands on: the page frame with its
// centred title, the help divider and help area of the data-entry form, and
// the grid of the result table.

#include <string_view>

#include "console/console.h"

// Clears the screen to white on blue, draws the frame on rows 2-24 and
// columns 2-79 with dividers on rows 4 and 22, and centres the title in light
// red on row 3. Leaves the colour at white on blue.
void drawPageFrame(Console& console, std::string_view title);

// The vertical divider in column 56, rows 4-22, in the current colour.
void drawHelpDivider(Console& console);

// Blanks the help area, rows 5-21 and columns 57-78, in the current colour.
void clearHelpPanel(Console& console);

// The page frame with an empty title and the result table's grid over it.
// Leaves the colour at white on blue.
void drawResultGrid(Console& console);
