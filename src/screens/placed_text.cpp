#include "screens/placed_text.h"

#include <cassert>

void writePlaced(Console& console, const PlacedText& placed, LineEnd end) {
    // A placed text stands on its own row: one that ran past the last column
    // would go on at column 1 of the row below, over whatever stands there.
    assert(placed.column + static_cast<int>(placed.text.size()) - 1 <= console.display.width);
    moveCursor(console, placed.row, placed.column);
    if (end == LineEnd::Advance) {
        writeLine(console, placed.text);
    } else {
        writeText(console, placed.text);
    }
}

void writePlaced(Console& console, std::span<const PlacedText> texts, LineEnd end) {
    for (const PlacedText& placed : texts) writePlaced(console, placed, end);
}
