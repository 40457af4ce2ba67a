#pragma once
// Numbers written on the console: every number closes its line.

#include <string_view>

#include "console/console.h"

// The full free format (the short form and a blank) at the cursor, on the next
// row when it does not fit in the columns left, then a line advance.
void writeNumber(Console& console, float value);

// The value in the pattern's field at the cursor, then a line advance.
void writePattern(Console& console, std::string_view pattern, float value);
