#pragma once
// The two readers of a field of the data-entry form: the prompt at the
// field's place, a line typed with the line input, and a character test of
// the answer. A refused answer brings one beep and the same field again.

#include <string>
#include <string_view>

#include "console/console.h"

// The first answer made of digits only (possibly empty).
std::string readIntegerField(Console& console, std::string_view prompt, int row, int column);

// The first answer made of digits and at most one "." (possibly empty).
std::string readDecimalField(Console& console, std::string_view prompt, int row, int column);
