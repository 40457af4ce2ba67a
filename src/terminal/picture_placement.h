#pragma once
// Where the title picture stands on the terminal: the largest whole factor
// whose picture fits the page's cells, the largest picture the terminal
// takes, the window it reports and 4096x4096 pixels, centred in the page's
// area to the pixel.

#include "terminal/terminal_traits.h"
#include "terminal/title_image.h"

// Where the title picture stands.
struct PicturePlacement {
    int factor = 0;  // 0: no factor fits, and the title is shown as text
    int row = 1;     // the cell of the picture's top left corner, 1-based
    int column = 1;
    int offsetX = 0;  // and its pixel offset within that cell
    int offsetY = 0;
    friend bool operator==(const PicturePlacement&, const PicturePlacement&) = default;
};

// The placement on a terminal of `terminalRows` rows. Without a known cell
// size the picture stands at the top left at factor 1 (the kitty terminal
// then fits it to the page's cells). A sixel picture keeps clear of the
// terminal's last row: reaching it would scroll the screen.
PicturePlacement placePicture(const TerminalTraits& traits, TitleImage image, int terminalRows);
