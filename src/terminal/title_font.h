#pragma once
// Where the pixel title's 8x8 glyphs come from: the font built into the
// program, so that an installed program needs no font files; a build
// without one falls back on the system's console fonts.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "console/font8x8.h"

// The font of the built-in bytes, else the first usable one of the system's
// console font folder, else nothing (the title is then drawn as text).
std::optional<Font8x8> titleFont8x8();

// The same with the built-in bytes and the folder given.
std::optional<Font8x8> titleFont8x8(std::span<const std::uint8_t> builtIn, const std::string& folder);
