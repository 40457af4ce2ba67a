#pragma once
// UTF-8, the one encoding the program reads and writes text in: what the
// terminal sends, the Unicode tables of console fonts, the glyphs of code
// page 437 written to the terminal.

#include <cstddef>
#include <string>
#include <string_view>

enum class Utf8Status {
    Character,   // a whole character: `character` and `length` are set
    Incomplete,  // the bytes begin a character that needs more of them
    Invalid,     // the first byte starts no character; skip `length` (1) byte
};

struct Utf8Decoded {
    Utf8Status status;
    char32_t character;
    std::size_t length;  // bytes taken: the character's, or 1 for Invalid, 0 for Incomplete
};

// The character at the start of `bytes`. Only well-formed UTF-8 counts (no
// overlong forms, surrogates or values past U+10FFFF), and each byte is
// judged as it comes, so an ill-formed sequence is refused at its first
// wrong byte and decoding picks up again at the next one. No bytes at all
// are Incomplete.
Utf8Decoded decodeUtf8(std::string_view bytes);

// How many bytes the UTF-8 form of a character takes (1-4).
std::size_t utf8Length(char32_t character);

// The UTF-8 form of one character.
std::string utf8(char32_t character);
