#pragma once
// A text at its place on the screen, and the one way the screens write it:
// move the cursor there, write the text, and either leave the cursor after it
// or make a line advance.

#include <span>
#include <string_view>

#include "console/console.h"

struct PlacedText {
    int row;
    int column;
    std::string_view text;  // code page 437
};

enum class LineEnd {
    Stay,     // writeText: the cursor stays after the text; safe on row 24
    Advance,  // writeLine: a line advance follows, which scrolls on row 24
};

void writePlaced(Console& console, const PlacedText& placed, LineEnd end);
void writePlaced(Console& console, std::span<const PlacedText> texts, LineEnd end);
