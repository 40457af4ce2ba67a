#include "console/number_output.h"

#include "common/number_format.h"

void writeNumber(Console& console, float value) {
    std::string text = formatFree(value) + " ";
    const Display& d = console.display;
    int columnsLeft = d.width - d.cursorColumn + 1;
    if (d.cursorColumn != 1 && static_cast<int>(text.size()) > columnsLeft) lineAdvance(console);
    writeLine(console, text);
}

void writePattern(Console& console, std::string_view pattern, float value) {
    writeLine(console, formatPattern(pattern, value));
}
