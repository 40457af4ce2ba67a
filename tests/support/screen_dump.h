#pragma once
// Screens as readable text: the ruler format (row number, then the columns
// mapped to Unicode), with an optional colour layer, compared with golden
// files line by line.

#include <string>

#include "console/display.h"

// The ruler and one line per row: "NN " and the row's cells as UTF-8,
// trailing blanks dropped.
std::string dumpScreen(const Display& display);

// Two more blocks of one line per row: the foreground and the background of
// every cell as a hexadecimal digit.
std::string dumpColours(const Display& display);

// Cells of a row from column first to last (1-based), as UTF-8.
std::string screenText(const Display& display, int row, int first, int last);

// The foreground and background of one cell.
int foregroundAt(const Display& display, int row, int column);
int backgroundAt(const Display& display, int row, int column);

// Compares the text with tests/<relativePath> line by line (test failures
// name the differing lines). With REATTANZE_UPDATE_GOLDEN=1 in the
// environment the file is written instead, for review before committing.
void expectGolden(const std::string& text, const std::string& relativePath);
