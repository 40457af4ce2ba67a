#pragma once
// Arguments echoed in messages, written as the shell would take them back:
// a plain word as it is, anything else in single quotes, and a text holding
// anything that cannot be plainly seen in the shell's $'...' form with that
// escaped. A message that echoes an argument so stays one line, sends the
// terminal no control sequence and shows every character that was typed,
// whatever the argument holds.

#include <string>
#include <string_view>

// The text as a shell word: 0.97, '' (empty), 'a b', 'it'\''s', $'\e[2J',
// $'B\nx', $'\xff', $'A\u200b'. Printable UTF-8 (accented letters, µ) stays
// as it is. Escaped: the C0 controls and DEL by their byte; every byte of
// ill-formed UTF-8 as \xHH; by its code point as \uHHHH or \UHHHHHHHH, every
// character that shows as nothing, as a blank or as a change of the text
// around it: the C1 controls, the format characters (zero widths, the
// bidirectional controls, the byte order mark), the spaces beyond ASCII's
// blank, the line and paragraph separators, the other ignorables and the
// noncharacters.
std::string shellQuoted(std::string_view text);

// Whether a character beyond ASCII is seen as what it is: not one of those
// that shellQuoted escapes by its code point.
bool isPlainlyVisible(char32_t character);
