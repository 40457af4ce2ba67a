#pragma once
// How a PC colour is written as SGR parameters in each colour mode: the
// exact RGB (38;2;r;g;b), the nearest colour of the 256-colour palette
// (38;5;n), or the 16 SGR colours of the terminal's theme (30-37, 90-97 on
// 40-47).

#include <string>

#include "terminal/terminal_traits.h"

// The index 16-255 of the 256-colour palette nearest to PC colour 0-15.
// Indices 0-15 are left out: they follow the terminal's theme.
int nearestPaletteColour(int pcColour);

// The SGR parameters for a PC foreground 0-15 or background 0-7 ("97",
// "38;5;231", "48;2;0;0;170").
std::string foregroundParameters(ColourMode mode, int pcColour);
std::string backgroundParameters(ColourMode mode, int pcColour);
