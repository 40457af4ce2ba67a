#include "screens/placed_text.h"

void writePlaced(Console& console, const PlacedText& placed, LineEnd end) {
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
