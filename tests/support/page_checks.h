#pragma once
// Displays and byte checks shared by the renderer's tests.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/display.h"

// A text-mode display in light grey on black, as a mode switch leaves it.
Display textDisplay();

// Writes code page 437 bytes into the display from (row, column) on.
void put(Display& d, int row, int column, std::string_view cp437, int fg, int bg);

// Every byte 0-255 in many colour pairs over rows 1-24.
Display everyGlyphDisplay();

// The bytes left once the renderer's own sequences (CSI, DCS, APC) and cursor
// moves (CR, LF, BS) are taken out: the cell contents alone.
std::string contentBytes(std::string_view bytes);

// True when the text holds a C0 or C1 control or DEL as a character.
bool holdsControl(std::string_view text);

// How often `part` occurs in `text`.
std::size_t countOf(std::string_view text, std::string_view part);
