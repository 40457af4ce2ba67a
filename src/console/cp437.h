#pragma once
// Code page 437 and Unicode. Bytes 0x01-0x1F and 0x7F map to their glyphs
// (☺ … ▼, ⌂), never to controls, so every byte shows as a character.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/utf8.h"

char32_t cp437ToUnicode(std::uint8_t byte);
// The code page 437 byte of a Unicode character, or nothing (0x00 is never answered; blank is 0x20).
std::optional<std::uint8_t> unicodeToCp437(char32_t character);
// Whether the byte's glyph is blank: 0x00, the space and 0xFF (a no-break space).
inline constexpr bool isBlankGlyph(std::uint8_t byte) { return byte == 0x00 || byte == 0x20 || byte == 0xFF; }
// The UTF-8 text of a string of code page 437 bytes.
std::string cp437ToUtf8(std::string_view bytes);
