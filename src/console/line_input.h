#pragma once
// The line input: a prompt and "? ", one line typed and edited with the
// editing keys, and the one item the line holds.

#include <string>
#include <string_view>

#include "console/console.h"

// Writes the prompt and "? " at the cursor, reads a line until Enter and
// returns its item, possibly empty. A line holding more than one item is met
// with "Redo from start" two rows below it, and read again from column 1 of
// the row below the message.
// Ctrl-C and Ctrl-Break end the run. The cursor is left at column 1 of the
// row below the typed line; the current colours are used throughout.
std::string readLine(Console& console, std::string_view prompt);
